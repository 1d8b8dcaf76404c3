#pragma once

#include <QString>

namespace strovane {

class StrovaneSecureStorage;

// The key text of encrypted exports and imports. Every installation must use the same text, so
// that a file exported by one imports into another; it comes from the build configuration.
QString importExportKeyText();

// Makes sure the secure storage holds the local key of the offline copy of server data
// ("zorvKey": Base64 of 32 random bytes). An existing key is never replaced; a store that cannot
// be read raises and gets no key.
void createZorvKey(StrovaneSecureStorage& storage);

// Makes sure the secure storage holds "importExportKey" (Base64 of the key text); written when the
// entry is missing or reads as empty.
void createImportExportKey(StrovaneSecureStorage& storage);

} // namespace strovane
