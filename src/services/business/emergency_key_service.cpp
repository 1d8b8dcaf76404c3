// Emergency keys of a cloud organisation.

#include "services/business/emergency_key_service.h"

#include "core/crypto/crypto_utils.h"
#include "core/helpers/string_helper.h"
#include "core/log/log_helper.h"
#include "services/business/cloud_paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace strovane::biz {

namespace {

QString basePath() {
    return QString::fromLatin1(EmergencyKeyService::kBasePath);
}

bool matchesKeyPattern(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9+/]{43}=$"));
    return pattern.match(text).hasMatch();
}

// Newer first: versions that are whole numbers compare as numbers, others as text after them.
bool newerFirst(const EmergencyKey& a, const EmergencyKey& b) {
    const QString va = a.emergencyKeyVersion.value_or(QString());
    const QString vb = b.emergencyKeyVersion.value_or(QString());
    bool aNumber = false;
    bool bNumber = false;
    const qulonglong na = va.trimmed().toULongLong(&aNumber);
    const qulonglong nb = vb.trimmed().toULongLong(&bNumber);
    if (aNumber && bNumber)
        return na > nb;
    if (aNumber != bNumber)
        return aNumber;
    return va > vb;
}

} // namespace

EmergencyKeyService::EmergencyKeyService(OrganisationKeyReader organisationKey,
                                         std::shared_ptr<EmergencyKitDocument> kit)
    : organisationKey_(std::move(organisationKey)), kit_(std::move(kit)) {}

QCoro::Task<std::optional<QList<EmergencyKey>>> EmergencyKeyService::getAllEmergencyKeys() {
    try {
        const ResponseRecord response = co_await get(basePath(), createHttpRequestHeader());
        if (response.statusCode != 200)
            co_return std::nullopt;
        const QJsonValue decoded = StringHelper::jsonDecodeSafe(QString::fromUtf8(response.bodyBytes));
        if (!decoded.isArray())
            co_return std::nullopt;
        QList<EmergencyKey> keys;
        for (const QJsonValue& item : decoded.toArray()) {
            if (!item.isObject())
                co_return std::nullopt;
            keys.append(EmergencyKey::fromJson(item.toObject()));
        }
        co_return keys;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

std::optional<EmergencyKey> EmergencyKeyService::resolveCurrentKey(const QList<EmergencyKey>& keys) {
    QList<EmergencyKey> kept;
    for (const EmergencyKey& key : keys) {
        if (!key.isTemporary.value_or(false))
            kept.append(key);
    }
    if (kept.isEmpty())
        return std::nullopt;
    std::stable_sort(kept.begin(), kept.end(), newerFirst);
    return kept.first();
}

QCoro::Task<std::optional<QString>> EmergencyKeyService::generateNewEmergencyKey(EmergencyKey key, bool disableOlder) {
    try {
        const QString path = basePath() + QStringLiteral("?disableOlderEmergencyKits=") +
                             (disableOlder ? QStringLiteral("true") : QStringLiteral("false"));
        const ResponseRecord response = co_await post(path, createHttpRequestHeader(), key.toJsonText());
        if (response.statusCode != 200)
            co_return std::nullopt;
        // The version comes as a JSON text ("7") or a bare number.
        QString text = QString::fromUtf8(response.bodyBytes).trimmed();
        if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
            text = text.mid(1, text.size() - 2);
        if (text.isEmpty())
            co_return std::nullopt;
        co_return text;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<GeneratedEmergencyKey>> EmergencyKeyService::generateKey(bool disableOlder) {
    try {
        std::optional<QString> organisationKey;
        if (organisationKey_)
            organisationKey = co_await organisationKey_();
        QByteArray organisationBytes =
            organisationKey ? QByteArray::fromBase64(organisationKey->toLatin1()) : QByteArray();
        if (organisationBytes.size() < 32)
            co_return std::nullopt;
        QByteArray newKey = CryptoUtils::generateKey(32);
        const QString clearKey = QString::fromLatin1(newKey.toBase64());
        const std::optional<QByteArray> encrypted = CryptoUtils::encryptDataBytes(organisationBytes, newKey);
        organisationBytes.fill('\0');
        newKey.fill('\0');
        if (!encrypted || encrypted->size() < 80)
            co_return std::nullopt;
        EmergencyKey key;
        key.encryptedEmergencyKey = QString::fromLatin1(encrypted->toBase64());
        const std::optional<QString> version = co_await generateNewEmergencyKey(key, disableOlder);
        if (!version)
            co_return std::nullopt;
        co_return GeneratedEmergencyKey{clearKey, *version};
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<bool> EmergencyKeyService::testEmergencyKey(QString encryptedKey, QString key) {
    try {
        const std::optional<QByteArray> opened = CryptoUtils::decryptDataBytes(encryptedKey, key);
        if (!opened)
            co_return false;
        std::optional<QString> organisationKey;
        if (organisationKey_)
            organisationKey = co_await organisationKey_();
        if (!organisationKey)
            co_return false;
        co_return opened->toBase64() == QByteArray::fromBase64(organisationKey->toLatin1()).toBase64();
    } catch (const std::exception&) {
        co_return false;
    }
}

bool EmergencyKeyService::testEmergencyKeyForReset(const QString& encryptedKey, const QString& key) {
    try {
        const std::optional<QByteArray> opened = CryptoUtils::decryptDataBytes(encryptedKey, key);
        return opened && opened->size() == 32;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<QString> EmergencyKeyService::extractRecoveryKey(const QString& text) {
    const QString trimmed = text.trimmed();
    if (matchesKeyPattern(trimmed))
        return trimmed;
    const auto decoded = QByteArray::fromBase64Encoding(trimmed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue key = document.object().value(QStringLiteral("key"));
    if (key.isString() && matchesKeyPattern(key.toString()))
        return key.toString();
    return std::nullopt;
}

QCoro::Task<void> EmergencyKeyService::recordDownload(QString version, std::optional<QString> filePath) {
    try {
        QJsonObject body;
        if (filePath)
            body.insert(QStringLiteral("filePath"), *filePath);
        const QString path = basePath() + QLatin1Char('/') + pathSegment(version) + QStringLiteral("/download");
        const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
        co_await put(path, createHttpRequestHeader(), bytes);
    } catch (const std::exception&) {
        // Where a kit was saved is a reminder for the user only; failing to record it changes nothing.
    }
}

QCoro::Task<EmergencyKitDocument::Built> EmergencyKeyService::buildPdf(QString organisationUrl, QString key,
                                                                       QString email, QString version) {
    if (!kit_)
        co_return EmergencyKitDocument::Built{};
    co_return co_await kit_->build(organisationUrl, email, key, version);
}

QCoro::Task<std::optional<QString>> EmergencyKeyService::saveToFile(QByteArray pdf, QString fileName) {
    if (!kit_)
        co_return std::nullopt;
    try {
        co_return co_await kit_->save(pdf, fileName);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

} // namespace strovane::biz
