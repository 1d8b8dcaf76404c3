#include "core/secure_storage/protected_json_file_map_storage.h"

#include "core/paths/app_paths.h"
#include "platform/data_protection/data_protector.h"
#include "platform/native_crypto/native_buffer.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace strovane {

namespace {

constexpr int saveAttempts = 3;

QString configDirectory() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) {
        base = QDir::homePath() + QStringLiteral("/.config");
    }
    return base + QLatin1Char('/') + QLatin1String(AppPaths::vendorFolder) + QLatin1Char('/') +
           QLatin1String(AppPaths::productFolder);
}

} // namespace

ProtectedJsonFileMapStorage::ProtectedJsonFileMapStorage()
    : ProtectedJsonFileMapStorage(defaultFilePath(), DataProtector::createDefault(defaultKeyFilePath())) {}

ProtectedJsonFileMapStorage::ProtectedJsonFileMapStorage(QString filePath, std::shared_ptr<DataProtector> protector)
    : filePath_(QFileInfo(filePath).absoluteFilePath()), protector_(std::move(protector)) {}

QString ProtectedJsonFileMapStorage::defaultFilePath() {
    return AppPaths::applicationSupportDirectory() + QLatin1Char('/') + QLatin1String(fileName);
}

QString ProtectedJsonFileMapStorage::defaultKeyFilePath() {
    return configDirectory() + QLatin1Char('/') + QLatin1String(keyFileName);
}

void ProtectedJsonFileMapStorage::deleteCorrupt(const QString& note) {
    qDebug().noquote() << note + QStringLiteral(" Delete corrupt file: ") + filePath_;
    QFile::remove(filePath_);
}

std::optional<QByteArray> ProtectedJsonFileMapStorage::readFileBytes() {
    QFile file(filePath_);
    if (!file.exists()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        // Only a file that went away in between reads as empty; any other failure would let the
        // next save replace every stored value with the one being written.
        qDebug().noquote() << QStringLiteral("Reading file has been deleted by another process. ") + file.errorString();
        if (!QFileInfo::exists(filePath_)) {
            return std::nullopt;
        }
        throw SecureStorageReadError("Could not read the secure storage: " + file.errorString().toStdString());
    }
    QByteArray blob = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        wipeBytes(blob);
        throw SecureStorageReadError("Could not read the secure storage: " + file.errorString().toStdString());
    }
    return blob;
}

SecureStringMap ProtectedJsonFileMapStorage::load() {
    const std::optional<QByteArray> read = readFileBytes();
    if (!read) {
        return {};
    }
    const QByteArray& blob = *read;

    QByteArray plain;
    try {
        plain = protector_->unprotect(blob);
    } catch (const DataProtectionError& error) {
        if (error.kind() == DataProtectionError::Kind::corrupt) {
            deleteCorrupt(QStringLiteral("Failed to decrypt data: ") + QString::fromUtf8(error.what()));
        }
        throw;
    }

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(plain);
    const bool badUtf8 = decoder.hasError();
    QJsonParseError parseError{};
    const QJsonDocument doc = badUtf8 ? QJsonDocument() : QJsonDocument::fromJson(plain, &parseError);
    // The document parser takes only an object or an array at the top; a bare string or number
    // is well-formed JSON that is no object, not a parse failure.
    bool bareValue = false;
    if (!badUtf8 && parseError.error != QJsonParseError::NoError) {
        QByteArray wrapped = '[' + plain + ']';
        QJsonParseError wrappedError{};
        QJsonDocument::fromJson(wrapped, &wrappedError);
        bareValue = wrappedError.error == QJsonParseError::NoError;
        wipeBytes(wrapped);
    }
    wipeBytes(plain);
    text.fill(QLatin1Char(' '));
    if (badUtf8) {
        deleteCorrupt(QStringLiteral("Failed to decrypt data: malformed UTF-8"));
        throw SecureStorageFormatError("Invalid UTF-8 in the secure storage");
    }
    if (parseError.error != QJsonParseError::NoError && !bareValue) {
        deleteCorrupt(QStringLiteral("Failed to parse JSON: ") + parseError.errorString());
        throw SecureStorageFormatError(parseError.errorString().toStdString());
    }
    if (!doc.isObject()) {
        deleteCorrupt(QStringLiteral("Failed to parse JSON: Not an object."));
        throw SecureStorageFormatError("JSON is not an object.");
    }
    SecureStringMap map;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString()) {
            map.insert(it.key(), it.value().toString());
        }
    }
    return map;
}

void ProtectedJsonFileMapStorage::save(const SecureStringMap& map) {
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it) {
        object.insert(it.key(), it.value());
    }
    QByteArray plain = QJsonDocument(object).toJson(QJsonDocument::Compact);
    QByteArray blob;
    try {
        blob = protector_->protect(plain);
    } catch (...) {
        wipeBytes(plain);
        throw;
    }
    wipeBytes(plain);

    const QString dir = QFileInfo(filePath_).absolutePath();
    QString lastError;
    for (int attempt = 0; attempt < saveAttempts; ++attempt) {
        if (!AppPaths::ensureDirectory(dir)) {
            lastError = QStringLiteral("cannot create ") + dir;
            continue;
        }
        // Written beside the old file and renamed over it: a crash never leaves half a store.
        QSaveFile out(filePath_);
        if (out.open(QIODevice::WriteOnly) && out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
            out.write(blob) == blob.size() && out.commit()) {
            return;
        }
        lastError = out.errorString();
        qDebug().noquote() << QStringLiteral("Reading file has been deleted by another process. ") + lastError;
    }
    throw std::runtime_error("Could not write the secure storage: " + lastError.toStdString());
}

} // namespace strovane
