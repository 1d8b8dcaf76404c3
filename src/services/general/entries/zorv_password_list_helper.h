#pragma once

// Server password lists: resolved secrets move into the plain fields the edit form works on, masked secrets are
// recognised, and the items' expiration is read and written.

#include "model/connection/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace strovane {

class ZorvPasswordListHelper {
public:
    ZorvPasswordListHelper() = delete;

    // What a server sends in place of a secret it did not resolve.
    static constexpr const char* kMask = "[#XX#]";

    // `items` holds PasswordListItem records; null elements and an absent list are skipped.
    static void moveResolvedSecretsToPlainFields(cm::RecordList* items);
    static bool hasMaskedSecrets(const cm::RecordList* items);
    // ISO 8601 to local time; nothing for an empty or unreadable text.
    static std::optional<QDateTime> expirationFromString(const std::optional<QString>& text);
    // Midnight of the given day, local, as "yyyy-MM-dd'T'HH:mm:ss".
    static QString expirationToString(const QDateTime& date);
};

} // namespace strovane
