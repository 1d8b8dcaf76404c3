#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QSslCertificate>
#include <QString>

#include <optional>

namespace strovane {

class SharedPreferences;

// A certificate the user chose to trust for a host, as listed in the settings.
struct TrustedCertificate {
    QString host;
    QString thumbprint;
    QString subject;
    QString issuer;
    std::optional<QDateTime> notAfter;

    bool isExpired(const QDateTime& now = QDateTime::currentDateTimeUtc()) const { return notAfter && now > *notAfter; }

    QJsonObject toJson() const;
    // Missing or null texts read as ""; a `notAfter` that is no valid time reads as none. Throws
    // std::invalid_argument when `notAfter` is present but not text.
    static TrustedCertificate fromJson(const QJsonObject& json);
};

// Which certificate thumbprints each host is trusted with (kept in the preferences), a descriptive
// index of them, and the one refused certificate per host that waits for the user's decision.
// Used from the UI thread only.
class CertificateTrustStore {
public:
    static constexpr const char* hostKeyPrefix = "trusted_cert_";
    static constexpr const char* indexKey = "trusted_cert_index";

    // Loads the state from `preferences`, which must outlive the store's use.
    static void initialize(SharedPreferences* preferences);

    static bool isTrusted(const QString& host, const QSslCertificate& certificate);
    // SHA-1 of the DER, upper-case hex pairs joined with ":".
    static QString thumbprintOf(const QSslCertificate& certificate);

    static QSslCertificate storePending(const QString& host, const QSslCertificate& certificate);
    static std::optional<QSslCertificate> consumePending(const QString& host);

    static void trustAndRemember(const QString& host, const QSslCertificate& certificate);
    static void remove(const QString& host, const QString& thumbprint);
    static void clearAll();

    static QList<TrustedCertificate> listTrusted();
    static int trustedCount();

private:
    static void persistHost(const QString& host);
    static void writeIndex();
};

} // namespace strovane
