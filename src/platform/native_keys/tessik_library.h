#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace strovane {

// The key library's result record: the created object or the library's error at offset 0, the
// success flag at offset 8.
struct TessikResultRecord {
    void* value;
    uint8_t ok;
};

// The growable text buffer the library writes into (48 bytes).
struct DiplomatWriteableRecord {
    void* context;
    char* buf;
    size_t len;
    size_t cap;
    void (*flush)(DiplomatWriteableRecord*);
    uint8_t (*grow)(DiplomatWriteableRecord*, size_t);
};

// The 38 functions of the key library, in its C argument orders. Objects are opaque pointers.
struct TessikApi {
    using Result = TessikResultRecord*;
    using Writeable = DiplomatWriteableRecord*;
    using Destroy = void (*)(void*);
    using DestroyResult = void (*)(Result);

    Result (*pemParse)(const char*, size_t) = nullptr;
    Result (*pemToRepr)(const void*, Writeable) = nullptr;
    Destroy pemDestroy = nullptr;
    DestroyResult destroyResultPem = nullptr;
    Result (*privateKeyFromPemStr)(const char*, size_t) = nullptr;
    Result (*privateKeyToPem)(const void*) = nullptr;
    Destroy privateKeyDestroy = nullptr;
    DestroyResult destroyResultPrivateKey = nullptr;
    Result (*generateRsa)(size_t, const char*, size_t, const char*, size_t) = nullptr;
    Result (*generateEc)(int32_t, const char*, size_t, const char*, size_t) = nullptr;
    Result (*generateEd25519)(const char*, size_t, const char*, size_t) = nullptr;
    Result (*sshPrivateKeyFromPem)(const void*, const char*, size_t) = nullptr;
    Result (*privateToPem)(const void*) = nullptr;
    void* (*privateToPublic)(const void*) = nullptr;
    Result (*privateKeyGetComment)(const void*, Writeable) = nullptr;
    void* (*sshPrivateKeyInnerKey)(const void*) = nullptr;
    Destroy destroyPrivateKey = nullptr;
    DestroyResult destroyResultSshPrivateKey = nullptr;
    Result (*publicKeyToRepr)(const void*, Writeable) = nullptr;
    Destroy publicKeyDestroy = nullptr;
    Result (*puttyGenerateRsa)(size_t, const char*, size_t) = nullptr;
    Result (*puttyGenerateEc)(int32_t, const char*, size_t) = nullptr;
    Result (*puttyGenerateEd25519)(const char*, size_t) = nullptr;
    Result (*puttyParse)(const char*, size_t) = nullptr;
    uint8_t (*puttyIsEncrypted)(const void*) = nullptr;
    Result (*puttyDecrypt)(const void*, const char*, size_t) = nullptr;
    Result (*puttyEncrypt)(const void*, const char*, size_t, const void*) = nullptr;
    Result (*puttyToRepr)(const void*, Writeable) = nullptr;
    Result (*puttyGetComment)(const void*, Writeable) = nullptr;
    Result (*puttyExtractPuttyPublicKey)(const void*) = nullptr;
    Destroy puttyDestroy = nullptr;
    DestroyResult destroyResultPuttyPpk = nullptr;
    void* (*puttyEncryptionConfigDefault)() = nullptr;
    Destroy puttyEncryptionConfigDestroy = nullptr;
    Result (*puttyPublicKeyToRepr)(const void*, Writeable) = nullptr;
    Destroy puttyPublicKeyDestroy = nullptr;
    DestroyResult destroyResultPuttyPublicKey = nullptr;
    DestroyResult destroyResultVoid = nullptr;
};

// A failure of the key library or of an operation on its objects; the message is the program's
// own text, which callers match on.
class TessikException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Use after release ("freed", "Writeable freed").
class TessikStateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Opens "QuorlenTessik-x64" at the first key operation and keeps it for the life of the process.
class TessikLibrary {
public:
    static constexpr const char* libraryName = "QuorlenTessik-x64";

    // The library's functions. Throws TessikException with the loader's error when the library
    // cannot be opened. A function the library lacks stays null; using it throws.
    static const TessikApi& api();

    // Tests: a table of fake functions (nullptr: the real library), or another file name.
    static void setApiForTesting(const TessikApi* api);
    static void setLibraryNameForTesting(const QString& name);
};

// Throws TessikException naming the missing function when `fn` is null.
template <class Fn> Fn tessikFunction(Fn fn, const char* name) {
    if (fn == nullptr) {
        throw TessikException(std::string("The key library has no function ") + name);
    }
    return fn;
}

} // namespace strovane
