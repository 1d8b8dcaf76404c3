#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace strovane {

// A failure of the data-protection layer. `corrupt` means the blob can never be read (damaged,
// foreign, or its key is gone for good); `unavailable` means the key source did not answer now
// and a later attempt may succeed, so callers must keep the data.
class DataProtectionError : public std::runtime_error {
public:
    enum class Kind { corrupt, unavailable };
    DataProtectionError(Kind kind, int code, const QString& message)
        : std::runtime_error(message.toStdString()), kind_(kind), code_(code) {}
    Kind kind() const { return kind_; }
    int code() const { return code_; }

private:
    Kind kind_;
    int code_;
};

// Where the 32-byte storage key lives.
class StorageKeySource {
public:
    virtual ~StorageKeySource() = default;
    // One byte stored in each blob, so a blob is always opened with the key it was made with.
    virtual char tag() const = 0;
    // True when the source answers now.
    virtual bool available() = 0;
    // The key, or nullopt when the source has none. Throws DataProtectionError(unavailable)
    // when the source does not answer.
    virtual std::optional<QByteArray> loadKey() = 0;
    // Throws DataProtectionError(unavailable) when the key cannot be stored.
    virtual void storeKey(const QByteArray& key) = 0;
};

// The key in a file that only the user can read (0600, in a 0700 folder).
class KeyFileKeySource : public StorageKeySource {
public:
    explicit KeyFileKeySource(QString path) : path_(std::move(path)) {}
    char tag() const override { return 'F'; }
    bool available() override { return true; }
    std::optional<QByteArray> loadKey() override;
    void storeKey(const QByteArray& key) override;
    const QString& path() const { return path_; }

private:
    QString path_;
};

// The key in the desktop's Secret Service (GNOME Keyring, KWallet), when one answers.
class SecretServiceKeySource : public StorageKeySource {
public:
    explicit SecretServiceKeySource(QString account) : account_(std::move(account)) {}
    char tag() const override { return 'K'; }
    bool available() override;
    std::optional<QByteArray> loadKey() override;
    void storeKey(const QByteArray& key) override;

private:
    QString account_;
};

// Protects whole blobs for the current user, standing in for DPAPI:
//   "SSV1" | key-source tag | 24-byte nonce | XChaCha20-Poly1305(plaintext), AD = the first 5 bytes.
// A new store takes the Secret Service when it answers, else the key file; a blob is always opened
// with the source it names, and a store keeps that source from then on: never switched silently.
class DataProtector {
public:
    DataProtector(std::shared_ptr<StorageKeySource> keyring, std::shared_ptr<StorageKeySource> keyFile);

    // The production sources: Secret Service (only with a session bus) and the key file at `keyFilePath`.
    static std::unique_ptr<DataProtector> createDefault(const QString& keyFilePath);

    QByteArray protect(const QByteArray& plaintext);
    QByteArray unprotect(const QByteArray& blob);

private:
    StorageKeySource& chooseSource();
    QByteArray keyFor(StorageKeySource& source, bool createWhenMissing);

    std::shared_ptr<StorageKeySource> keyring_;
    std::shared_ptr<StorageKeySource> keyFile_;
    std::optional<char> lastTag_;
};

} // namespace strovane
