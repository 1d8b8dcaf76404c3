#pragma once

#include "model/business/decrypted_entry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace strovane {

// Moves the revealed secrets of an entry fetched with its passwords from their protected members
// into the plain ones, so the entry can be saved again as a new one.
class EntryTypeMigrationHelper {
public:
    EntryTypeMigrationHelper() = delete;

    static constexpr const char* maskedValue = "[#XX#]";

    // Replaces the entry's connection by one whose unmasked protected values sit in the plain
    // fields. A rule that would rename the payload member (BeyondTrustPasswordSafeConsole) keeps
    // the member, so the value lands in a field of the model and not among the unknown properties.
    static void mapSafeFieldsToPlainText(biz::DecryptedEntry& entry);

    // The plain path for a protected one, with the first member kept as it is.
    static QString plainPathKeepingPayload(const QString& protectedPath, const QString& plainPath);

private:
    static void handleListCases(const QString& path, QJsonArray list, QJsonObject& connection);
};

} // namespace strovane
