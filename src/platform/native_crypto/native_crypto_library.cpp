#include "platform/native_crypto/native_crypto_library.h"

#include <QCoreApplication>
#include <QLibrary>

#include <atomic>
#include <mutex>

namespace strovane {

namespace {

std::mutex openMutex;
std::atomic<const NativeCryptoApi*> loadedApi{nullptr};
std::atomic<const NativeCryptoApi*> testApi{nullptr};
QString testName;

template <class Fn> void bind(QLibrary& library, Fn& slot, const char* symbol) {
    slot = reinterpret_cast<Fn>(library.resolve(symbol));
}

} // namespace

QStringList nativeLibraryCandidates(const QString& name) {
    QStringList candidates;
    if (QCoreApplication::instance() != nullptr) {
        const QString dir = QCoreApplication::applicationDirPath();
        candidates << dir + QLatin1Char('/') + name << dir + QStringLiteral("/../lib/") + name;
    }
    candidates << name;
#ifdef STROVANE_NATIVE_BUILD_DIR
    candidates << QStringLiteral(STROVANE_NATIVE_BUILD_DIR "/") + name;
#endif
    return candidates;
}

const NativeCryptoApi* NativeCryptoLibrary::get() {
    if (const NativeCryptoApi* fake = testApi.load()) {
        return fake;
    }
    if (const NativeCryptoApi* api = loadedApi.load(std::memory_order_acquire)) {
        return api;
    }
    std::lock_guard lock(openMutex);
    if (const NativeCryptoApi* api = loadedApi.load()) {
        return api;
    }
    const QString name = testName.isEmpty() ? QString::fromLatin1(libraryName) : testName;
    for (const QString& candidate : nativeLibraryCandidates(name)) {
        // Never unloaded: the handle lives for the life of the process.
        auto* library = new QLibrary(candidate);
        if (!library->load()) {
            delete library;
            continue;
        }
        auto* api = new NativeCryptoApi;
        bind(*library, api->generateKey, "GenerateKey");
        bind(*library, api->encryptSize, "EncryptSize");
        bind(*library, api->encrypt, "Encrypt");
        bind(*library, api->decrypt, "Decrypt");
        bind(*library, api->generateKeyPairSize, "GenerateKeyPairSize");
        bind(*library, api->generateKeyPair, "GenerateKeyPair");
        bind(*library, api->encryptAsymmetricSize, "EncryptAsymmetricSize");
        bind(*library, api->encryptAsymmetric, "EncryptAsymmetric");
        bind(*library, api->decryptAsymmetric, "DecryptAsymmetric");
        bind(*library, api->getDefaultArgon2ParametersSize, "GetDefaultArgon2ParametersSize");
        bind(*library, api->getDefaultArgon2Parameters, "GetDefaultArgon2Parameters");
        bind(*library, api->deriveKeyArgon2, "DeriveKeyArgon2");
        bind(*library, api->deriveKeyPbkdf2, "DeriveKeyPbkdf2");
        loadedApi.store(api, std::memory_order_release);
        return api;
    }
    return nullptr;
}

void NativeCryptoLibrary::setApiForTesting(const NativeCryptoApi* api) {
    testApi.store(api);
}

void NativeCryptoLibrary::setLibraryNameForTesting(const QString& name) {
    std::lock_guard lock(openMutex);
    testName = name;
    // Forget the opened library so the next call loads by the new name.
    loadedApi.store(nullptr);
}

} // namespace strovane
