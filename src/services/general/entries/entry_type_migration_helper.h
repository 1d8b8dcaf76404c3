#pragma once

#include "model/business/decrypted_entry.h"
#include "model/connection/generated/data_entry_connection.h"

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

    // A data entry whose only kind is a website: the form older versions stored websites in.
    static bool isLegacyWebConnection(const cm::Connection* connection);
    static bool isLegacyWebEntry(const biz::DecryptedEntry* entry);
    // Turns a legacy website into a web-browser entry in place: settings, credential link and one-time-password
    // settings move to their new places and the old data-entry fields are cleared.
    static void convertWebToWebBrowser(biz::DecryptedEntry& entry);
    static bool convertIfLegacyWebsite(cm::Connection& connection);

    // Replaces the entry's connection by one whose unmasked protected values sit in the plain
    // fields. A rule that would rename the payload member (BeyondTrustPasswordSafeConsole) keeps
    // the member, so the value lands in a field of the model and not among the unknown properties.
    static void mapSafeFieldsToPlainText(biz::DecryptedEntry& entry);

    // The plain path for a protected one, with the first member kept as it is.
    static QString plainPathKeepingPayload(const QString& protectedPath, const QString& plainPath);

private:
    static void convertConnection(cm::Connection& connection);
    static void convertOtp(cm::Connection& connection, const cm::DataEntryConnection& dataEntry);
    static void clearDataEntryWebFields(cm::DataEntryConnection& dataEntry);
    static void handleListCases(const QString& path, QJsonArray list, QJsonObject& connection);
};

} // namespace strovane
