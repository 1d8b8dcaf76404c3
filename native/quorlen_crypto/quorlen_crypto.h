#pragma once

// C interface of the QuorlenCrypto library. Every object it produces (private key, public key,
// ciphertext, Argon2 parameter set) starts with an 8-byte header:
//   0x0D 0x0C | kind (u16 LE) | sub-kind (u16 LE) | format version (u16 LE)
// Negative results are error codes (QC_ERR_*); -12, -2, -13, -21 and -22 mean the key was rejected.

#include <stdint.h>

#if defined(__GNUC__)
#define QC_EXPORT __attribute__((visibility("default")))
#else
#define QC_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
    QC_ERR_GENERIC = -1,
    QC_ERR_BAD_PUBLIC_KEY = -2,
    QC_ERR_BUFFER_TOO_SMALL = -3,
    QC_ERR_BAD_INPUT = -4,
    QC_ERR_BAD_PARAMETERS = -6,
    QC_ERR_INTERNAL = -7,
    QC_ERR_BAD_PRIVATE_KEY = -12,
    QC_ERR_AUTHENTICATION = -13,
    QC_ERR_BAD_KEY_LENGTH = -21,
};

QC_EXPORT int64_t GenerateKey(uint8_t* out, uint64_t outLen);

QC_EXPORT int64_t EncryptSize(uint32_t plaintextLen, uint32_t reserved);
QC_EXPORT int64_t Encrypt(const uint8_t* plaintext, uint64_t plaintextLen, const uint8_t* key, uint64_t keyLen,
                          const uint8_t* extra, uint64_t extraLen, uint8_t* out, uint64_t outLen, uint16_t reserved);
QC_EXPORT int64_t Decrypt(const uint8_t* ciphertext, uint64_t ciphertextLen, const uint8_t* key, uint64_t keyLen,
                          const uint8_t* extra, uint64_t extraLen, uint8_t* out, uint64_t outLen);

QC_EXPORT int8_t GenerateKeyPairSize(void);
QC_EXPORT int64_t GenerateKeyPair(uint8_t* privateKey, uint64_t privateLen, uint8_t* publicKey, uint64_t publicLen);

QC_EXPORT int64_t EncryptAsymmetricSize(uint64_t plaintextLen, uint16_t reserved);
QC_EXPORT int64_t EncryptAsymmetric(const uint8_t* plaintext, uint64_t plaintextLen, const uint8_t* publicKey,
                                    uint64_t publicLen, const uint8_t* extra, uint64_t extraLen, uint8_t* out,
                                    uint64_t outLen, uint16_t reserved);
QC_EXPORT int64_t DecryptAsymmetric(const uint8_t* ciphertext, uint64_t ciphertextLen, const uint8_t* privateKey,
                                    uint64_t privateLen, const uint8_t* extra, uint64_t extraLen, uint8_t* out,
                                    uint64_t outLen);

QC_EXPORT int64_t GetDefaultArgon2ParametersSize(void);
QC_EXPORT int64_t GetDefaultArgon2Parameters(uint8_t* out, uint32_t outLen);
QC_EXPORT int64_t DeriveKeyArgon2(const uint8_t* passphrase, uint64_t passphraseLen, const uint8_t* parameters,
                                  uint64_t parametersLen, uint8_t* out, uint64_t outLen);
QC_EXPORT int64_t DeriveKeyPbkdf2(const uint8_t* password, uint64_t passwordLen, const uint8_t* salt, uint64_t saltLen,
                                  uint32_t iterations, uint8_t* out, uint64_t outLen);

#ifdef __cplusplus
}
#endif
