#include "core/crypto/certificate_trust_store.h"

#include "core/crypto/crypto_log.h"
#include "core/helpers/string_helper.h"
#include "core/prefs/shared_preferences.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

namespace strovane {

namespace {

struct State {
    SharedPreferences* preferences = nullptr;
    QHash<QString, QSet<QString>> trusted;
    QList<TrustedCertificate> index;
    QHash<QString, QSslCertificate> pending;
};

State& state() {
    static State s;
    return s;
}

QString distinguishedName(const QSslCertificate& certificate, bool subject) {
    QStringList parts;
    const QList<QByteArray> attributes =
        subject ? certificate.subjectInfoAttributes() : certificate.issuerInfoAttributes();
    for (const QByteArray& attribute : attributes) {
        const QStringList values = subject ? certificate.subjectInfo(attribute) : certificate.issuerInfo(attribute);
        for (const QString& value : values) {
            parts << QString::fromLatin1(attribute) + QLatin1Char('=') + value;
        }
    }
    return parts.join(QStringLiteral(", "));
}

void removeFromIndex(const QString& host, const QString& thumbprint) {
    state().index.removeIf(
        [&](const TrustedCertificate& entry) { return entry.host == host && entry.thumbprint == thumbprint; });
}

QList<TrustedCertificate> readIndex(SharedPreferences& preferences) {
    QList<TrustedCertificate> index;
    try {
        const QString text = preferences.getString(QLatin1String(CertificateTrustStore::indexKey)).value_or(QString());
        if (text.trimmed().isEmpty()) {
            return index;
        }
        const QJsonValue parsed = StringHelper::jsonDecodeSafe(text);
        if (!parsed.isArray()) {
            return index;
        }
        for (const QJsonValue& element : parsed.toArray()) {
            if (element.isObject()) {
                index.append(TrustedCertificate::fromJson(element.toObject()));
            }
        }
    } catch (const std::exception& error) {
        cryptoLog(QStringLiteral("CertificateTrustStore._readIndex - ") + QString::fromUtf8(error.what()));
        index.clear();
    }
    return index;
}

} // namespace

QJsonObject TrustedCertificate::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("host"), host);
    json.insert(QStringLiteral("thumbprint"), thumbprint);
    json.insert(QStringLiteral("subject"), subject);
    json.insert(QStringLiteral("issuer"), issuer);
    json.insert(QStringLiteral("notAfter"),
                notAfter ? QJsonValue(notAfter->toUTC().toString(Qt::ISODateWithMs)) : QJsonValue());
    return json;
}

TrustedCertificate TrustedCertificate::fromJson(const QJsonObject& json) {
    TrustedCertificate certificate;
    auto text = [&](const char* key) {
        const QJsonValue value = json.value(QLatin1String(key));
        return value.isString() ? value.toString() : QString();
    };
    certificate.host = text("host");
    certificate.thumbprint = text("thumbprint");
    certificate.subject = text("subject");
    certificate.issuer = text("issuer");
    const QJsonValue notAfter = json.value(QStringLiteral("notAfter"));
    if (!notAfter.isUndefined() && !notAfter.isNull()) {
        if (!notAfter.isString()) {
            throw std::invalid_argument("notAfter is not a text");
        }
        const QDateTime time = QDateTime::fromString(notAfter.toString(), Qt::ISODateWithMs);
        if (time.isValid()) {
            certificate.notAfter = time;
        }
    }
    return certificate;
}

void CertificateTrustStore::initialize(SharedPreferences* preferences) {
    State& s = state();
    s.preferences = preferences;
    s.trusted.clear();
    s.index.clear();
    if (preferences == nullptr) {
        return;
    }
    try {
        const QString prefix = QLatin1String(hostKeyPrefix);
        for (const QString& key : preferences->getKeys()) {
            if (!key.startsWith(prefix) || key == QLatin1String(indexKey)) {
                continue;
            }
            const QString value = preferences->getString(key).value_or(QString());
            if (value.isEmpty()) {
                continue;
            }
            QSet<QString> thumbprints;
            for (const QString& piece : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                thumbprints.insert(piece);
            }
            if (!thumbprints.isEmpty()) {
                s.trusted.insert(key.mid(prefix.size()), thumbprints);
            }
        }
        s.index = readIndex(*preferences);
        for (auto it = s.trusted.cbegin(); it != s.trusted.cend(); ++it) {
            for (const QString& thumbprint : it.value()) {
                const bool described = std::any_of(s.index.cbegin(), s.index.cend(), [&](const TrustedCertificate& e) {
                    return e.host == it.key() && e.thumbprint == thumbprint;
                });
                if (!described) {
                    s.index.append(TrustedCertificate{it.key(), thumbprint, QString(), QString(), std::nullopt});
                }
            }
        }
    } catch (const std::exception& error) {
        cryptoLog(QStringLiteral("CertificateTrustStore.initialize - ") + QString::fromUtf8(error.what()));
    }
}

QString CertificateTrustStore::thumbprintOf(const QSslCertificate& certificate) {
    const QByteArray digest = QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toHex(':').toUpper());
}

bool CertificateTrustStore::isTrusted(const QString& host, const QSslCertificate& certificate) {
    const auto it = state().trusted.constFind(host);
    return it != state().trusted.constEnd() && it->contains(thumbprintOf(certificate));
}

QSslCertificate CertificateTrustStore::storePending(const QString& host, const QSslCertificate& certificate) {
    state().pending.insert(host, certificate);
    return certificate;
}

std::optional<QSslCertificate> CertificateTrustStore::consumePending(const QString& host) {
    auto it = state().pending.find(host);
    if (it == state().pending.end()) {
        return std::nullopt;
    }
    QSslCertificate certificate = *it;
    state().pending.erase(it);
    return certificate;
}

void CertificateTrustStore::trustAndRemember(const QString& host, const QSslCertificate& certificate) {
    const QString thumbprint = thumbprintOf(certificate);
    state().trusted[host].insert(thumbprint);
    removeFromIndex(host, thumbprint);
    std::optional<QDateTime> notAfter;
    if (certificate.expiryDate().isValid()) {
        notAfter = certificate.expiryDate().toUTC();
    }
    state().index.append(TrustedCertificate{host, thumbprint, distinguishedName(certificate, true),
                                            distinguishedName(certificate, false), notAfter});
    persistHost(host);
    writeIndex();
}

void CertificateTrustStore::remove(const QString& host, const QString& thumbprint) {
    auto it = state().trusted.find(host);
    if (it != state().trusted.end()) {
        it->remove(thumbprint);
        if (it->isEmpty()) {
            state().trusted.erase(it);
        }
    }
    removeFromIndex(host, thumbprint);
    persistHost(host);
    writeIndex();
}

void CertificateTrustStore::clearAll() {
    const QStringList hosts = state().trusted.keys();
    state().trusted.clear();
    state().index.clear();
    SharedPreferences* preferences = state().preferences;
    if (preferences == nullptr) {
        return;
    }
    bool ok = true;
    for (const QString& host : hosts) {
        ok = preferences->remove(QLatin1String(hostKeyPrefix) + host) && ok;
    }
    ok = preferences->remove(QLatin1String(indexKey)) && ok;
    if (!ok) {
        cryptoLog(QStringLiteral("CertificateTrustStore.clearAll - the preferences could not be written"));
    }
}

QList<TrustedCertificate> CertificateTrustStore::listTrusted() {
    return state().index;
}

int CertificateTrustStore::trustedCount() {
    return int(state().index.size());
}

void CertificateTrustStore::persistHost(const QString& host) {
    SharedPreferences* preferences = state().preferences;
    if (preferences == nullptr) {
        return;
    }
    const QString key = QLatin1String(hostKeyPrefix) + host;
    const auto it = state().trusted.constFind(host);
    bool ok = true;
    if (it == state().trusted.constEnd() || it->isEmpty()) {
        ok = preferences->remove(key);
    } else {
        QStringList thumbprints = it->values();
        thumbprints.sort();
        ok = preferences->setString(key, thumbprints.join(QLatin1Char(',')));
    }
    if (!ok) {
        cryptoLog(QStringLiteral("CertificateTrustStore._persistHost - the preferences could not be written"));
    }
}

void CertificateTrustStore::writeIndex() {
    SharedPreferences* preferences = state().preferences;
    if (preferences == nullptr) {
        return;
    }
    QJsonArray array;
    for (const TrustedCertificate& entry : state().index) {
        array.append(entry.toJson());
    }
    if (!preferences->setString(QLatin1String(indexKey), StringHelper::jsonEncodeSafe(array))) {
        cryptoLog(QStringLiteral("CertificateTrustStore._writeIndex - the preferences could not be written"));
    }
}

} // namespace strovane
