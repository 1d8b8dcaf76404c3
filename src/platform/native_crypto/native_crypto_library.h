#pragma once

#include <QString>

#include <cstdint>

namespace strovane {

// The functions of the cryptography library, with the argument orders of its C interface.
struct NativeCryptoApi {
    int64_t (*generateKey)(uint8_t* out, uint64_t outLen) = nullptr;
    int64_t (*encryptSize)(uint32_t plaintextLen, uint32_t reserved) = nullptr;
    int64_t (*encrypt)(const uint8_t* plaintext, uint64_t plaintextLen, const uint8_t* key, uint64_t keyLen,
                       const uint8_t* extra, uint64_t extraLen, uint8_t* out, uint64_t outLen,
                       uint16_t reserved) = nullptr;
    int64_t (*decrypt)(const uint8_t* ciphertext, uint64_t ciphertextLen, const uint8_t* key, uint64_t keyLen,
                       const uint8_t* extra, uint64_t extraLen, uint8_t* out, uint64_t outLen) = nullptr;
    int8_t (*generateKeyPairSize)() = nullptr;
    int64_t (*generateKeyPair)(uint8_t* privateKey, uint64_t privateLen, uint8_t* publicKey,
                               uint64_t publicLen) = nullptr;
    int64_t (*encryptAsymmetricSize)(uint64_t plaintextLen, uint16_t reserved) = nullptr;
    int64_t (*encryptAsymmetric)(const uint8_t* plaintext, uint64_t plaintextLen, const uint8_t* publicKey,
                                 uint64_t publicLen, const uint8_t* extra, uint64_t extraLen, uint8_t* out,
                                 uint64_t outLen, uint16_t reserved) = nullptr;
    int64_t (*decryptAsymmetric)(const uint8_t* ciphertext, uint64_t ciphertextLen, const uint8_t* privateKey,
                                 uint64_t privateLen, const uint8_t* extra, uint64_t extraLen, uint8_t* out,
                                 uint64_t outLen) = nullptr;
    int64_t (*getDefaultArgon2ParametersSize)() = nullptr;
    int64_t (*getDefaultArgon2Parameters)(uint8_t* out, uint32_t outLen) = nullptr;
    int64_t (*deriveKeyArgon2)(const uint8_t* passphrase, uint64_t passphraseLen, const uint8_t* parameters,
                               uint64_t parametersLen, uint8_t* out, uint64_t outLen) = nullptr;
    int64_t (*deriveKeyPbkdf2)(const uint8_t* password, uint64_t passwordLen, const uint8_t* salt, uint64_t saltLen,
                               uint32_t iterations, uint8_t* out, uint64_t outLen) = nullptr;
};

// Opens the cryptography library "QuorlenCrypto-x64" on first use and keeps it for the life of the
// process. Thread-safe: batch decryption calls in from worker threads.
class NativeCryptoLibrary {
public:
    static constexpr const char* libraryName = "QuorlenCrypto-x64";

    // The library's functions, or nullptr when the library cannot be opened; nothing is kept
    // then, and the next call tries again. A function missing from the library stays null.
    static const NativeCryptoApi* get();

    // Tests: stand a table of fake functions in for the library (nullptr: the real one again),
    // or load another file name (empty: the real name).
    static void setApiForTesting(const NativeCryptoApi* api);
    static void setLibraryNameForTesting(const QString& name);
};

// The places a library of ours is looked for: next to the program, its ../lib, the system's ordinary
// search, and for programs run from the build tree the build's library folder.
QStringList nativeLibraryCandidates(const QString& name);

} // namespace strovane
