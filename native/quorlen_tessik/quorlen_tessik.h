#pragma once

// C interface of the QuorlenTessik key library. Objects returned belong to the caller, who releases
// them with their destroy function; functions only borrow the objects passed to them. Most
// functions return a result record {value-or-error pointer @0, success flag @8} whose destroy
// function releases the record and an error, never the success value. Texts come in as (pointer,
// length) slices and go out through a growable writeable.

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define QT_EXPORT_TESSIK __attribute__((visibility("default")))
#else
#define QT_EXPORT_TESSIK
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Pem Pem;
typedef struct PrivateKey PrivateKey;
typedef struct SshPrivateKey SshPrivateKey;
typedef struct SshPublicKey SshPublicKey;
typedef struct PuttyPpk PuttyPpk;
typedef struct PuttyPublicKey PuttyPublicKey;
typedef struct PuttyPpkEncryptionConfig PuttyPpkEncryptionConfig;

typedef struct TessikResult {
    void* value;
    uint8_t ok;
} TessikResult;

typedef struct DiplomatWriteable {
    void* context;
    char* buf;
    size_t len;
    size_t cap;
    void (*flush)(struct DiplomatWriteable*);
    uint8_t (*grow)(struct DiplomatWriteable*, size_t);
} DiplomatWriteable;

QT_EXPORT_TESSIK TessikResult* Pem_parse(const char* text, size_t len);
QT_EXPORT_TESSIK TessikResult* Pem_to_repr(const Pem* pem, DiplomatWriteable* out);
QT_EXPORT_TESSIK void Pem_destroy(Pem* pem);
QT_EXPORT_TESSIK void result_box_Pem_box_TessikError_destroy(TessikResult* result);

QT_EXPORT_TESSIK TessikResult* PrivateKey_from_pem_str(const char* text, size_t len);
QT_EXPORT_TESSIK TessikResult* PrivateKey_to_pem(const PrivateKey* key);
QT_EXPORT_TESSIK void PrivateKey_destroy(PrivateKey* key);
QT_EXPORT_TESSIK void result_box_PrivateKey_box_TessikError_destroy(TessikResult* result);

QT_EXPORT_TESSIK TessikResult* SshPrivateKey_generate_rsa(size_t bits, const char* pass, size_t passLen,
                                                          const char* comment, size_t commentLen);
QT_EXPORT_TESSIK TessikResult* SshPrivateKey_generate_ec(int32_t curve, const char* pass, size_t passLen,
                                                         const char* comment, size_t commentLen);
QT_EXPORT_TESSIK TessikResult* SshPrivateKey_generate_ed25519(const char* pass, size_t passLen, const char* comment,
                                                              size_t commentLen);
QT_EXPORT_TESSIK TessikResult* SshPrivateKey_from_pem(const Pem* pem, const char* pass, size_t passLen);
QT_EXPORT_TESSIK TessikResult* SshPrivateKey_to_pem(const SshPrivateKey* key);
QT_EXPORT_TESSIK SshPublicKey* SshPrivateKey_to_public_key(const SshPrivateKey* key);
QT_EXPORT_TESSIK TessikResult* SshPrivateKey_get_comment(const SshPrivateKey* key, DiplomatWriteable* out);
QT_EXPORT_TESSIK PrivateKey* SshPrivateKey_inner_key(const SshPrivateKey* key);
QT_EXPORT_TESSIK void SshPrivateKey_destroy(SshPrivateKey* key);
QT_EXPORT_TESSIK void result_box_SshPrivateKey_box_TessikError_destroy(TessikResult* result);

QT_EXPORT_TESSIK TessikResult* SshPublicKey_to_repr(const SshPublicKey* key, DiplomatWriteable* out);
QT_EXPORT_TESSIK void SshPublicKey_destroy(SshPublicKey* key);

QT_EXPORT_TESSIK TessikResult* PuttyPpk_generate_rsa(size_t bits, const char* comment, size_t commentLen);
QT_EXPORT_TESSIK TessikResult* PuttyPpk_generate_ec(int32_t curve, const char* comment, size_t commentLen);
QT_EXPORT_TESSIK TessikResult* PuttyPpk_generate_ed25519(const char* comment, size_t commentLen);
QT_EXPORT_TESSIK TessikResult* PuttyPpk_parse(const char* text, size_t len);
QT_EXPORT_TESSIK uint8_t PuttyPpk_is_encrypted(const PuttyPpk* ppk);
QT_EXPORT_TESSIK TessikResult* PuttyPpk_decrypt(const PuttyPpk* ppk, const char* pass, size_t passLen);
QT_EXPORT_TESSIK TessikResult* PuttyPpk_encrypt(const PuttyPpk* ppk, const char* pass, size_t passLen,
                                                const PuttyPpkEncryptionConfig* config);
QT_EXPORT_TESSIK TessikResult* PuttyPpk_to_repr(const PuttyPpk* ppk, DiplomatWriteable* out);
QT_EXPORT_TESSIK TessikResult* PuttyPpk_get_comment(const PuttyPpk* ppk, DiplomatWriteable* out);
QT_EXPORT_TESSIK TessikResult* PuttyPpk_extract_putty_public_key(const PuttyPpk* ppk);
QT_EXPORT_TESSIK void PuttyPpk_destroy(PuttyPpk* ppk);
QT_EXPORT_TESSIK void result_box_PuttyPpk_box_TessikError_destroy(TessikResult* result);

QT_EXPORT_TESSIK PuttyPpkEncryptionConfig* PuttyPpkEncryptionConfig_default(void);
QT_EXPORT_TESSIK void PuttyPpkEncryptionConfig_destroy(PuttyPpkEncryptionConfig* config);

QT_EXPORT_TESSIK TessikResult* PuttyPublicKey_to_repr(const PuttyPublicKey* key, DiplomatWriteable* out);
QT_EXPORT_TESSIK void PuttyPublicKey_destroy(PuttyPublicKey* key);
QT_EXPORT_TESSIK void result_box_PuttyPublicKey_box_TessikError_destroy(TessikResult* result);
QT_EXPORT_TESSIK void result_unit_box_TessikError_destroy(TessikResult* result);

#ifdef __cplusplus
}
#endif
