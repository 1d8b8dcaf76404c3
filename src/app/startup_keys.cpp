#include "app/startup_keys.h"

#include "core/crypto/crypto_utils.h"
#include "core/secure_storage/strovane_secure_storage.h"

namespace strovane {

QString importExportKeyText() {
    return QStringLiteral(STROVANE_IMPORT_EXPORT_KEY);
}

void createZorvKey(StrovaneSecureStorage& storage) {
    const QString key = QStringLiteral("zorvKey");
    // Asked so that a store that cannot be read raises instead of reading as "no key": a new key
    // over the old one would leave every offline copy encrypted with it unreadable.
    if (storage.containsKey(key))
        return;
    QByteArray bytes = CryptoUtils::generateKey(32);
    storage.write(key, QString::fromLatin1(bytes.toBase64()));
    bytes.fill('\0');
}

void createImportExportKey(StrovaneSecureStorage& storage) {
    const QString key = QStringLiteral("importExportKey");
    if (storage.containsKey(key)) {
        const std::optional<QString> stored = storage.read(key);
        if (stored && !stored->isEmpty())
            return;
    }
    storage.write(key, QString::fromLatin1(importExportKeyText().toLatin1().toBase64()));
}

} // namespace strovane
