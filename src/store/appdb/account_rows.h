#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace strovane::appdb {

// A maker account signed in on this device (row of QuorlenAccounts). Its tokens live in the secure token
// storage under tokenStorageKey().
struct QuorlenAccount {
    QString id;
    QString email;
    std::optional<QString> name;
    std::optional<QString> subject;
    std::optional<QString> picture;
    QString createdAt;
    QString lastAuthenticated;
    qint64 isSelected = 0;
    qint64 isStaging = 0;

    // A new account: fresh UUID and both times now.
    static QuorlenAccount create(QString email, qint64 isSelected, qint64 isStaging);

    QString tokenStorageKey() const { return QStringLiteral("quorlen_account.") + id; }
    QString toString() const;
    QVariantMap toJson() const;
    // Throws AppDatabaseException without an email or for a value of the wrong kind.
    static QuorlenAccount fromJson(const QVariantMap& row);
    // Same id, email and createdAt; selected.
    QuorlenAccount copyWith(QString lastAuthenticated, std::optional<QString> name = std::nullopt,
                            std::optional<QString> subject = std::nullopt,
                            std::optional<QString> picture = std::nullopt,
                            std::optional<qint64> isStaging = std::nullopt) const;

    bool operator==(const QuorlenAccount&) const = default;
};

size_t qHash(const QuorlenAccount& account, size_t seed = 0);

// A recent cloud organisation address (row of BusinessRecentConnection).
struct BusinessRecent {
    std::optional<QString> name;
    std::optional<QString> url;
    std::optional<QDateTime> created;

    QVariantMap toJson() const;
    static BusinessRecent fromJson(const QVariantMap& row);
};

// A recent server address (row of ZorvRecentConnection).
struct ZorvRecent {
    std::optional<QString> serverUrl;
    std::optional<QString> serverName;
    std::optional<QDateTime> created;

    QVariantMap toJson() const;
    static ZorvRecent fromJson(const QVariantMap& row);
};

enum class TwoFactorEntryType { totp, hotp, sso };
enum class AuthenticatorImageType { Default, Web, Custom };

// Bytes as upper-case hexadecimal text and back; a list of byte values (a BLOB column) is taken as it is.
struct Uint8ListConverter {
    static QVariant toJson(const std::optional<QByteArray>& bytes);
    // Throws AppDatabaseException for text that is not hexadecimal or a list with a value outside 0-255.
    static std::optional<QByteArray> fromJson(const QVariant& value);
};

// An authenticator entry kept by older versions (row of AuthenticatorEntries).
struct TwoFactorEntry {
    std::optional<QString> id, name, account, authReqId, code, issuer, key;
    std::optional<qint64> pending, pendingSync, push;
    std::optional<QString> recordId;
    std::optional<TwoFactorEntryType> type;
    std::optional<QString> url, value, image;
    std::optional<QByteArray> imageCustom;
    std::optional<AuthenticatorImageType> imageType;
    std::optional<QString> pushKey, pushValue, personalData, tags, codes, deviceKey, token, entryOrder;

    // 25 keys; `imageCustom` as hexadecimal text.
    QVariantMap toJson() const;
    // An unknown enumeration text or a value of the wrong kind throws AppDatabaseException.
    static TwoFactorEntry fromJson(const QVariantMap& row);
    // By name, then account, both without case; an absent account sorts first.
    int compareTo(const TwoFactorEntry& other) const;
};

} // namespace strovane::appdb
