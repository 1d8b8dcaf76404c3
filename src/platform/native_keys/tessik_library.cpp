#include "platform/native_keys/tessik_library.h"

#include "platform/native_crypto/native_crypto_library.h"

#include <QLibrary>

#include <mutex>

namespace strovane {

namespace {

std::mutex openMutex;
const TessikApi* loaded = nullptr;
const TessikApi* fake = nullptr;
QString testName;

template <class Fn> void bind(QLibrary& library, Fn& slot, const char* symbol) {
    slot = reinterpret_cast<Fn>(library.resolve(symbol));
}

} // namespace

const TessikApi& TessikLibrary::api() {
    std::lock_guard lock(openMutex);
    if (fake != nullptr) {
        return *fake;
    }
    if (loaded != nullptr) {
        return *loaded;
    }
    const QString name = testName.isEmpty() ? QString::fromLatin1(libraryName) : testName;
    QString lastError;
    for (const QString& candidate : nativeLibraryCandidates(name)) {
        auto* library = new QLibrary(candidate);
        if (!library->load()) {
            lastError = library->errorString();
            delete library;
            continue;
        }
        auto* api = new TessikApi;
        bind(*library, api->pemParse, "Pem_parse");
        bind(*library, api->pemToRepr, "Pem_to_repr");
        bind(*library, api->pemDestroy, "Pem_destroy");
        bind(*library, api->destroyResultPem, "result_box_Pem_box_TessikError_destroy");
        bind(*library, api->privateKeyFromPemStr, "PrivateKey_from_pem_str");
        bind(*library, api->privateKeyToPem, "PrivateKey_to_pem");
        bind(*library, api->privateKeyDestroy, "PrivateKey_destroy");
        bind(*library, api->destroyResultPrivateKey, "result_box_PrivateKey_box_TessikError_destroy");
        bind(*library, api->generateRsa, "SshPrivateKey_generate_rsa");
        bind(*library, api->generateEc, "SshPrivateKey_generate_ec");
        bind(*library, api->generateEd25519, "SshPrivateKey_generate_ed25519");
        bind(*library, api->sshPrivateKeyFromPem, "SshPrivateKey_from_pem");
        bind(*library, api->privateToPem, "SshPrivateKey_to_pem");
        bind(*library, api->privateToPublic, "SshPrivateKey_to_public_key");
        bind(*library, api->privateKeyGetComment, "SshPrivateKey_get_comment");
        bind(*library, api->sshPrivateKeyInnerKey, "SshPrivateKey_inner_key");
        bind(*library, api->destroyPrivateKey, "SshPrivateKey_destroy");
        bind(*library, api->destroyResultSshPrivateKey, "result_box_SshPrivateKey_box_TessikError_destroy");
        bind(*library, api->publicKeyToRepr, "SshPublicKey_to_repr");
        bind(*library, api->publicKeyDestroy, "SshPublicKey_destroy");
        bind(*library, api->puttyGenerateRsa, "PuttyPpk_generate_rsa");
        bind(*library, api->puttyGenerateEc, "PuttyPpk_generate_ec");
        bind(*library, api->puttyGenerateEd25519, "PuttyPpk_generate_ed25519");
        bind(*library, api->puttyParse, "PuttyPpk_parse");
        bind(*library, api->puttyIsEncrypted, "PuttyPpk_is_encrypted");
        bind(*library, api->puttyDecrypt, "PuttyPpk_decrypt");
        bind(*library, api->puttyEncrypt, "PuttyPpk_encrypt");
        bind(*library, api->puttyToRepr, "PuttyPpk_to_repr");
        bind(*library, api->puttyGetComment, "PuttyPpk_get_comment");
        bind(*library, api->puttyExtractPuttyPublicKey, "PuttyPpk_extract_putty_public_key");
        bind(*library, api->puttyDestroy, "PuttyPpk_destroy");
        bind(*library, api->destroyResultPuttyPpk, "result_box_PuttyPpk_box_TessikError_destroy");
        bind(*library, api->puttyEncryptionConfigDefault, "PuttyPpkEncryptionConfig_default");
        bind(*library, api->puttyEncryptionConfigDestroy, "PuttyPpkEncryptionConfig_destroy");
        bind(*library, api->puttyPublicKeyToRepr, "PuttyPublicKey_to_repr");
        bind(*library, api->puttyPublicKeyDestroy, "PuttyPublicKey_destroy");
        bind(*library, api->destroyResultPuttyPublicKey, "result_box_PuttyPublicKey_box_TessikError_destroy");
        bind(*library, api->destroyResultVoid, "result_unit_box_TessikError_destroy");
        loaded = api;
        return *api;
    }
    throw TessikException(("Cannot load the key library " + name + ": " + lastError).toStdString());
}

void TessikLibrary::setApiForTesting(const TessikApi* api) {
    std::lock_guard lock(openMutex);
    fake = api;
}

void TessikLibrary::setLibraryNameForTesting(const QString& name) {
    std::lock_guard lock(openMutex);
    testName = name;
    loaded = nullptr;
}

} // namespace strovane
