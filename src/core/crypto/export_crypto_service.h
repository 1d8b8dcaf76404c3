#pragma once

#include <QString>

namespace strovane {

// Protection of single field values in the connection-manager XML export: Triple DES (EDE, ECB,
// PKCS #7) with the key K1 K2 K1 taken from the MD5 digest of the key text. A fixed, reversible
// transformation that the format requires; every failure gives the input back unchanged.
class ExportCryptoService {
public:
    static QString obfuscateSafeField(const QString& value, const QString& key);
    static QString deobfuscateSafeField(const QString& value, const QString& key);
};

} // namespace strovane
