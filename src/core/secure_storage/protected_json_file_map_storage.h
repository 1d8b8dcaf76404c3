#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace strovane {

class DataProtector;

// A stored file that is not what it should be (bad UTF-8, no JSON object).
class SecureStorageFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A store that is there but could not be read (no access, an I/O error, no file handles left).
// Nothing may be written over it: the values in it are still good.
class SecureStorageReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using SecureStringMap = QHash<QString, QString>;

// The secure-storage file: one protected blob holding a JSON object of string keys and string
// values. No cache: every load reads the file, every save replaces it (atomically, 0600).
class ProtectedJsonFileMapStorage {
public:
    virtual ~ProtectedJsonFileMapStorage() = default;

    static constexpr const char* fileName = "strovane_secure_storage.dat";
    static constexpr const char* keyFileName = "storage.key";

    // The file in the application-support directory, protected by the default data protector.
    ProtectedJsonFileMapStorage();
    ProtectedJsonFileMapStorage(QString filePath, std::shared_ptr<DataProtector> protector);

    static QString defaultFilePath();
    static QString defaultKeyFilePath();

    const QString& filePath() const { return filePath_; }

    // An empty map when there is no file. A file that can never be read (damaged, foreign, not a
    // JSON object) is deleted and the error raised; a key source that does not answer raises
    // DataProtectionError(unavailable) and a file that cannot be read now raises
    // SecureStorageReadError, both leaving the file alone.
    SecureStringMap load();
    void save(const SecureStringMap& map);

protected:
    // The file's bytes; nullopt when there is no file. Raises SecureStorageReadError when the
    // file is there but cannot be read.
    virtual std::optional<QByteArray> readFileBytes();

private:
    void deleteCorrupt(const QString& note);

    QString filePath_;
    std::shared_ptr<DataProtector> protector_;
};

} // namespace strovane
