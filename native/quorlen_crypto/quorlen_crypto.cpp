// QuorlenCrypto: symmetric XChaCha20-Poly1305 (header bound as associated data), X25519 sealed
// boxes, Argon2 (libargon2) and PBKDF2-HMAC-SHA-256 (OpenSSL) behind the library's C interface.

#include "quorlen_crypto.h"

#include <argon2.h>
#include <openssl/evp.h>
#include <sodium.h>

#include <cstring>
#include <mutex>

namespace {

constexpr uint16_t kindKey = 1;
constexpr uint16_t kindCiphertext = 2;
constexpr uint16_t kindArgon2Parameters = 3;
constexpr uint16_t subPrivateKey = 1;
constexpr uint16_t subPublicKey = 2;
constexpr uint16_t subSymmetric = 1;
constexpr uint16_t subAsymmetric = 2;
constexpr uint16_t formatVersion = 1;

constexpr size_t headerSize = 8;
constexpr size_t nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t tagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr size_t symmetricOverhead = headerSize + nonceSize + tagSize;
constexpr size_t keyPairBufferSize = headerSize + 32;
constexpr size_t asymmetricOverhead = headerSize + crypto_box_SEALBYTES;

// Argon2 parameter set: header | type | passes | memory KiB | lanes | salt.
constexpr size_t argon2SaltSize = 16;
constexpr size_t argon2ParametersSize = headerSize + 16 + argon2SaltSize;
constexpr uint32_t argon2DefaultPasses = 3;
constexpr uint32_t argon2DefaultMemoryKiB = 64 * 1024;
constexpr uint32_t argon2DefaultLanes = 4;
// Parameter sets arrive from peers, so cap what one derivation may cost.
constexpr uint32_t argon2MaxPasses = 16;
constexpr uint32_t argon2MaxMemoryKiB = 1024 * 1024;
constexpr uint32_t argon2MaxLanes = 16;

bool ready() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = sodium_init() >= 0; });
    return ok;
}

void writeU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void writeU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void writeHeader(uint8_t* p, uint16_t kind, uint16_t sub) {
    p[0] = 0x0D;
    p[1] = 0x0C;
    writeU16(p + 2, kind);
    writeU16(p + 4, sub);
    writeU16(p + 6, formatVersion);
}

// The whole header must match: a changed byte anywhere in it is a foreign object.
bool hasHeader(const uint8_t* p, uint64_t len, uint16_t kind, uint16_t sub) {
    if (p == nullptr || len < headerSize) {
        return false;
    }
    uint8_t expected[headerSize];
    writeHeader(expected, kind, sub);
    return std::memcmp(p, expected, headerSize) == 0;
}

// The AEAD key: a 32-byte key as it is, any other length through BLAKE2b-256.
void aeadKey(const uint8_t* key, uint64_t keyLen, uint8_t out[32]) {
    if (keyLen == 32) {
        std::memcpy(out, key, 32);
    } else {
        crypto_generichash(out, 32, key, keyLen, nullptr, 0);
    }
}

struct Wiped32 {
    uint8_t bytes[32];
    ~Wiped32() { sodium_memzero(bytes, sizeof bytes); }
};

} // namespace

extern "C" {

int64_t GenerateKey(uint8_t* out, uint64_t outLen) {
    if (!ready()) {
        return QC_ERR_INTERNAL;
    }
    if (out == nullptr || outLen == 0) {
        return QC_ERR_GENERIC;
    }
    randombytes_buf(out, outLen);
    return 0;
}

int64_t EncryptSize(uint32_t plaintextLen, uint32_t) {
    return int64_t(plaintextLen) + int64_t(symmetricOverhead);
}

int64_t Encrypt(const uint8_t* plaintext, uint64_t plaintextLen, const uint8_t* key, uint64_t keyLen, const uint8_t*,
                uint64_t, uint8_t* out, uint64_t outLen, uint16_t) {
    if (!ready()) {
        return QC_ERR_INTERNAL;
    }
    if (key == nullptr || keyLen == 0) {
        return QC_ERR_BAD_KEY_LENGTH;
    }
    if (out == nullptr || (plaintext == nullptr && plaintextLen != 0)) {
        return QC_ERR_GENERIC;
    }
    if (plaintextLen > UINT64_MAX - symmetricOverhead || outLen < plaintextLen + symmetricOverhead) {
        return QC_ERR_BUFFER_TOO_SMALL;
    }
    Wiped32 k;
    aeadKey(key, keyLen, k.bytes);
    writeHeader(out, kindCiphertext, subSymmetric);
    uint8_t* nonce = out + headerSize;
    randombytes_buf(nonce, nonceSize);
    unsigned long long written = 0;
    if (crypto_aead_xchacha20poly1305_ietf_encrypt(out + headerSize + nonceSize, &written, plaintext, plaintextLen, out,
                                                   headerSize, nullptr, nonce, k.bytes) != 0) {
        return QC_ERR_INTERNAL;
    }
    return int64_t(headerSize + nonceSize + written);
}

int64_t Decrypt(const uint8_t* ciphertext, uint64_t ciphertextLen, const uint8_t* key, uint64_t keyLen, const uint8_t*,
                uint64_t, uint8_t* out, uint64_t outLen) {
    if (!ready()) {
        return QC_ERR_INTERNAL;
    }
    if (key == nullptr || keyLen == 0) {
        return QC_ERR_BAD_KEY_LENGTH;
    }
    if (ciphertextLen < symmetricOverhead || !hasHeader(ciphertext, ciphertextLen, kindCiphertext, subSymmetric)) {
        return QC_ERR_BAD_INPUT;
    }
    if (out == nullptr || outLen < ciphertextLen - symmetricOverhead) {
        return QC_ERR_BUFFER_TOO_SMALL;
    }
    Wiped32 k;
    aeadKey(key, keyLen, k.bytes);
    unsigned long long written = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(out, &written, nullptr, ciphertext + headerSize + nonceSize,
                                                   ciphertextLen - headerSize - nonceSize, ciphertext, headerSize,
                                                   ciphertext + headerSize, k.bytes) != 0) {
        return QC_ERR_AUTHENTICATION;
    }
    return int64_t(written);
}

int8_t GenerateKeyPairSize(void) {
    return int8_t(keyPairBufferSize);
}

int64_t GenerateKeyPair(uint8_t* privateKey, uint64_t privateLen, uint8_t* publicKey, uint64_t publicLen) {
    if (!ready()) {
        return QC_ERR_INTERNAL;
    }
    if (privateKey == nullptr || publicKey == nullptr) {
        return QC_ERR_GENERIC;
    }
    if (privateLen < keyPairBufferSize || publicLen < keyPairBufferSize) {
        return QC_ERR_BUFFER_TOO_SMALL;
    }
    Wiped32 sk;
    uint8_t pk[32];
    if (crypto_box_keypair(pk, sk.bytes) != 0) {
        return QC_ERR_INTERNAL;
    }
    writeHeader(privateKey, kindKey, subPrivateKey);
    std::memcpy(privateKey + headerSize, sk.bytes, 32);
    writeHeader(publicKey, kindKey, subPublicKey);
    std::memcpy(publicKey + headerSize, pk, 32);
    return 0;
}

int64_t EncryptAsymmetricSize(uint64_t plaintextLen, uint16_t) {
    return int64_t(plaintextLen + asymmetricOverhead);
}

int64_t EncryptAsymmetric(const uint8_t* plaintext, uint64_t plaintextLen, const uint8_t* publicKey, uint64_t publicLen,
                          const uint8_t*, uint64_t, uint8_t* out, uint64_t outLen, uint16_t) {
    if (!ready()) {
        return QC_ERR_INTERNAL;
    }
    const uint8_t* pk = nullptr;
    if (publicLen == keyPairBufferSize && hasHeader(publicKey, publicLen, kindKey, subPublicKey)) {
        pk = publicKey + headerSize;
    } else if (publicLen == 32 && publicKey != nullptr) {
        pk = publicKey;
    } else {
        return QC_ERR_BAD_PUBLIC_KEY;
    }
    if (out == nullptr || (plaintext == nullptr && plaintextLen != 0)) {
        return QC_ERR_GENERIC;
    }
    if (plaintextLen > UINT64_MAX - asymmetricOverhead || outLen < plaintextLen + asymmetricOverhead) {
        return QC_ERR_BUFFER_TOO_SMALL;
    }
    writeHeader(out, kindCiphertext, subAsymmetric);
    if (crypto_box_seal(out + headerSize, plaintext, plaintextLen, pk) != 0) {
        return QC_ERR_BAD_PUBLIC_KEY;
    }
    return int64_t(plaintextLen + asymmetricOverhead);
}

int64_t DecryptAsymmetric(const uint8_t* ciphertext, uint64_t ciphertextLen, const uint8_t* privateKey,
                          uint64_t privateLen, const uint8_t*, uint64_t, uint8_t* out, uint64_t outLen) {
    if (!ready()) {
        return QC_ERR_INTERNAL;
    }
    if (privateLen != keyPairBufferSize || !hasHeader(privateKey, privateLen, kindKey, subPrivateKey)) {
        return QC_ERR_BAD_PRIVATE_KEY;
    }
    if (ciphertextLen < asymmetricOverhead || !hasHeader(ciphertext, ciphertextLen, kindCiphertext, subAsymmetric)) {
        return QC_ERR_BAD_INPUT;
    }
    if (out == nullptr || outLen < ciphertextLen - asymmetricOverhead) {
        return QC_ERR_BUFFER_TOO_SMALL;
    }
    Wiped32 sk;
    std::memcpy(sk.bytes, privateKey + headerSize, 32);
    uint8_t pk[32];
    crypto_scalarmult_base(pk, sk.bytes);
    if (crypto_box_seal_open(out, ciphertext + headerSize, ciphertextLen - headerSize, pk, sk.bytes) != 0) {
        return QC_ERR_AUTHENTICATION;
    }
    return int64_t(ciphertextLen - asymmetricOverhead);
}

int64_t GetDefaultArgon2ParametersSize(void) {
    return int64_t(argon2ParametersSize);
}

int64_t GetDefaultArgon2Parameters(uint8_t* out, uint32_t outLen) {
    if (!ready()) {
        return QC_ERR_INTERNAL;
    }
    if (out == nullptr || outLen < argon2ParametersSize) {
        return QC_ERR_BUFFER_TOO_SMALL;
    }
    writeHeader(out, kindArgon2Parameters, 1);
    writeU32(out + 8, uint32_t(Argon2_id));
    writeU32(out + 12, argon2DefaultPasses);
    writeU32(out + 16, argon2DefaultMemoryKiB);
    writeU32(out + 20, argon2DefaultLanes);
    randombytes_buf(out + 24, argon2SaltSize);
    return int64_t(argon2ParametersSize);
}

int64_t DeriveKeyArgon2(const uint8_t* passphrase, uint64_t passphraseLen, const uint8_t* parameters,
                        uint64_t parametersLen, uint8_t* out, uint64_t outLen) {
    if (parametersLen != argon2ParametersSize || !hasHeader(parameters, parametersLen, kindArgon2Parameters, 1)) {
        return QC_ERR_BAD_PARAMETERS;
    }
    const uint32_t type = readU32(parameters + 8);
    const uint32_t passes = readU32(parameters + 12);
    const uint32_t memory = readU32(parameters + 16);
    const uint32_t lanes = readU32(parameters + 20);
    if (type > uint32_t(Argon2_id) || passes < 1 || passes > argon2MaxPasses || lanes < 1 || lanes > argon2MaxLanes ||
        memory < 8 * lanes || memory > argon2MaxMemoryKiB) {
        return QC_ERR_BAD_PARAMETERS;
    }
    if (out == nullptr || outLen < 16 || outLen > 1024 || passphraseLen > UINT32_MAX ||
        (passphrase == nullptr && passphraseLen != 0)) {
        return QC_ERR_GENERIC;
    }
    const int rc = argon2_hash(passes, memory, lanes, passphrase, size_t(passphraseLen), parameters + 24,
                               argon2SaltSize, out, size_t(outLen), nullptr, 0, argon2_type(type), ARGON2_VERSION_13);
    return rc == ARGON2_OK ? int64_t(outLen) : int64_t(QC_ERR_INTERNAL);
}

int64_t DeriveKeyPbkdf2(const uint8_t* password, uint64_t passwordLen, const uint8_t* salt, uint64_t saltLen,
                        uint32_t iterations, uint8_t* out, uint64_t outLen) {
    if (iterations == 0) {
        return QC_ERR_BAD_PARAMETERS;
    }
    if (out == nullptr || outLen == 0 || outLen > (1u << 20) || passwordLen > INT32_MAX || saltLen > INT32_MAX ||
        (password == nullptr && passwordLen != 0) || (salt == nullptr && saltLen != 0)) {
        return QC_ERR_GENERIC;
    }
    static const unsigned char empty[1] = {0};
    // No salt is PKCS #5 mode: OpenSSL's lower bounds on salt length do not apply here.
    if (PKCS5_PBKDF2_HMAC(password ? reinterpret_cast<const char*>(password) : reinterpret_cast<const char*>(empty),
                          int(passwordLen), salt ? salt : empty, int(saltLen), int(iterations), EVP_sha256(),
                          int(outLen), out) != 1) {
        return QC_ERR_INTERNAL;
    }
    return int64_t(outLen);
}

} // extern "C"
