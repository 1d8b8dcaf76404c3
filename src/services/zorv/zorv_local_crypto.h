#pragma once

// The local server-data key ("zorvKey" in the secure storage) and its uses for short texts: the cached vault
// master password is encrypted with it and checked against it offline.

#include "model/business/generated/entry.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace strovane::zorv {

class ZorvLocalCrypto {
public:
    // The key as bytes, or nothing when it is missing.
    static std::optional<QByteArray> getEncryptionKey();
    // The entry's cached data in the clear: nothing without a key (silently) or when it does not decrypt (logged).
    static std::optional<QString> decryptEntryData(const biz::Entry& entry, const std::optional<QByteArray>& key);
    // Base64 cipher text of the text's UTF-8 bytes; the empty text without a key or on failure.
    static QString encryptEntryData(const QString& text);
    // True when the cached cipher text decrypts to the password's UTF-8 bytes (compared in constant time).
    static bool verifyCachedMasterPassword(const QString& password, const std::optional<QString>& cachedCipherText);

    // Tests: where the Base64 key text comes from (empty: the secure storage).
    static void setKeySourceForTesting(std::function<std::optional<QString>()> source);
};

} // namespace strovane::zorv
