// The exported functions of QuorlenTessik: thin wrappers that turn exceptions into result records.

#include "quorlen_tessik.h"

#include "ppk_format.h"
#include "tessik_internal.h"

#include <openssl/pem.h>

#include <cstring>

using namespace quorlen_tessik;

struct TessikError {
    std::string message;
};

struct Pem {
    PemDocument doc;
    ~Pem() { OPENSSL_cleanse(doc.data.data(), doc.data.size()); }
};

struct PrivateKey {
    std::shared_ptr<KeyMaterial> key;
};

struct SshPrivateKey {
    std::shared_ptr<KeyMaterial> key;
    std::string comment;
    SecretString passphrase;
};

struct SshPublicKey {
    std::string type;
    Bytes blob;
};

struct PuttyPpk {
    PpkFile file;
    SecretString original; // the text a file was parsed from, written back unchanged
};

struct PuttyPublicKey {
    Bytes blob;
    std::string comment;
};

struct PuttyPpkEncryptionConfig {
    PpkEncryptionConfig config;
};

static_assert(offsetof(TessikResult, ok) == 8, "result record layout");
static_assert(sizeof(DiplomatWriteable) == 48, "writeable layout");

namespace {

std::string text(const char* data, size_t len) {
    if (data == nullptr || len == 0) {
        return {};
    }
    return std::string(data, len);
}

TessikResult* success(void* value) {
    return new TessikResult{value, 1};
}

TessikResult* failure(const std::string& message) {
    return new TessikResult{new TessikError{message}, 0};
}

template <class Fn> TessikResult* guarded(Fn&& fn) {
    try {
        return fn();
    } catch (const std::exception& error) {
        return failure(error.what());
    } catch (...) {
        return failure("unknown failure");
    }
}

template <class T> const T& require(const T* object) {
    if (object == nullptr) {
        throw Failure("null object");
    }
    return *object;
}

void write(DiplomatWriteable* out, const std::string& value) {
    if (out == nullptr) {
        throw Failure("null writeable");
    }
    const size_t needed = out->len + value.size();
    if (needed > out->cap) {
        if (out->grow == nullptr || out->grow(out, needed) == 0 || out->cap < needed) {
            throw Failure("the writeable could not grow");
        }
    }
    if (!value.empty()) {
        std::memcpy(out->buf + out->len, value.data(), value.size());
    }
    out->len = needed;
    if (out->flush != nullptr) {
        out->flush(out);
    }
}

int passwordCallback(char* buf, int size, int, void* userdata) {
    const auto* pass = static_cast<const std::string*>(userdata);
    if (pass == nullptr || pass->empty() || int(pass->size()) > size) {
        return 0;
    }
    std::memcpy(buf, pass->data(), pass->size());
    return int(pass->size());
}

// A key read from PEM, with its public part checked against the private part; null when the text
// holds no key readable with this passphrase.
std::shared_ptr<KeyMaterial> readOpenSslKey(const std::string& pemText, const std::string& pass) {
    BIO* bio = BIO_new_mem_buf(pemText.data(), int(pemText.size()));
    EVP_PKEY* pkey = PEM_read_bio_PrivateKey(bio, nullptr, passwordCallback, const_cast<std::string*>(&pass));
    BIO_free(bio);
    if (pkey == nullptr) {
        return nullptr;
    }
    auto key = std::make_shared<KeyMaterial>(pkey);
    key->checkPublicPart();
    return key;
}

std::string puttyPublicRepr(const Bytes& blob) {
    return "---- BEGIN SSH2 PUBLIC KEY ----\n" + base64Encode(blob.data(), blob.size()) +
           "\n---- END SSH2 PUBLIC KEY ----\n";
}

} // namespace

extern "C" {

TessikResult* Pem_parse(const char* data, size_t len) {
    return guarded([&] { return success(new Pem{PemDocument::parse(text(data, len))}); });
}

TessikResult* Pem_to_repr(const Pem* pem, DiplomatWriteable* out) {
    return guarded([&] {
        SecretString repr(require(pem).doc.toText());
        write(out, repr.text);
        return success(nullptr);
    });
}

void Pem_destroy(Pem* pem) {
    delete pem;
}

TessikResult* PrivateKey_from_pem_str(const char* data, size_t len) {
    return guarded([&] {
        SecretString pemText(text(data, len));
        auto key = readOpenSslKey(pemText.text, std::string());
        if (key == nullptr) {
            throw Failure("not an unencrypted private key");
        }
        return success(new PrivateKey{key});
    });
}

TessikResult* PrivateKey_to_pem(const PrivateKey* key) {
    return guarded([&] {
        BIO* bio = BIO_new(BIO_s_mem());
        if (PEM_write_bio_PKCS8PrivateKey(bio, require(key).key->pkey(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
            BIO_free(bio);
            throw Failure("PKCS #8 encoding failed");
        }
        char* raw = nullptr;
        const long size = BIO_get_mem_data(bio, &raw);
        SecretString pemText(std::string(raw, size_t(size)));
        BIO_free_all(bio);
        return success(new Pem{PemDocument::parse(pemText.text)});
    });
}

void PrivateKey_destroy(PrivateKey* key) {
    delete key;
}

TessikResult* SshPrivateKey_generate_rsa(size_t bits, const char* pass, size_t passLen, const char* comment,
                                         size_t commentLen) {
    return guarded([&] {
        return success(new SshPrivateKey{KeyMaterial::generateRsa(bits), text(comment, commentLen),
                                         SecretString(text(pass, passLen))});
    });
}

TessikResult* SshPrivateKey_generate_ec(int32_t curve, const char* pass, size_t passLen, const char* comment,
                                        size_t commentLen) {
    return guarded([&] {
        return success(new SshPrivateKey{KeyMaterial::generateEc(curve), text(comment, commentLen),
                                         SecretString(text(pass, passLen))});
    });
}

TessikResult* SshPrivateKey_generate_ed25519(const char* pass, size_t passLen, const char* comment, size_t commentLen) {
    return guarded([&] {
        return success(new SshPrivateKey{KeyMaterial::generateEd25519(), text(comment, commentLen),
                                         SecretString(text(pass, passLen))});
    });
}

TessikResult* SshPrivateKey_from_pem(const Pem* pem, const char* pass, size_t passLen) {
    return guarded([&] {
        const PemDocument& doc = require(pem).doc;
        SecretString passphrase(text(pass, passLen));
        if (doc.label == "OPENSSH PRIVATE KEY") {
            std::string comment;
            auto key = readOpenSshPrivateKey(doc.data, passphrase.text, comment);
            return success(new SshPrivateKey{key, comment, passphrase});
        }
        if (doc.label == "PRIVATE KEY" || doc.label == "ENCRYPTED PRIVATE KEY" || doc.label == "RSA PRIVATE KEY" ||
            doc.label == "EC PRIVATE KEY") {
            SecretString pemText(doc.toText());
            auto key = readOpenSslKey(pemText.text, passphrase.text);
            if (key == nullptr) {
                throw Failure("the key cannot be read with this passphrase");
            }
            return success(new SshPrivateKey{key, std::string(), passphrase});
        }
        throw Failure("not a private key: " + doc.label);
    });
}

TessikResult* SshPrivateKey_to_pem(const SshPrivateKey* key) {
    return guarded([&] {
        const SshPrivateKey& k = require(key);
        SecretString pemText(writeOpenSshPrivateKey(*k.key, k.comment, k.passphrase.text));
        return success(new Pem{PemDocument::parse(pemText.text)});
    });
}

SshPublicKey* SshPrivateKey_to_public_key(const SshPrivateKey* key) {
    try {
        const SshPrivateKey& k = require(key);
        return new SshPublicKey{k.key->sshName(), k.key->publicBlob()};
    } catch (...) {
        return nullptr;
    }
}

TessikResult* SshPrivateKey_get_comment(const SshPrivateKey* key, DiplomatWriteable* out) {
    return guarded([&] {
        write(out, require(key).comment);
        return success(nullptr);
    });
}

PrivateKey* SshPrivateKey_inner_key(const SshPrivateKey* key) {
    if (key == nullptr || !key->key) {
        return nullptr;
    }
    return new PrivateKey{key->key};
}

void SshPrivateKey_destroy(SshPrivateKey* key) {
    delete key;
}

TessikResult* SshPublicKey_to_repr(const SshPublicKey* key, DiplomatWriteable* out) {
    return guarded([&] {
        const SshPublicKey& k = require(key);
        write(out, k.type + " " + base64Encode(k.blob.data(), k.blob.size()));
        return success(nullptr);
    });
}

void SshPublicKey_destroy(SshPublicKey* key) {
    delete key;
}

TessikResult* PuttyPpk_generate_rsa(size_t bits, const char* comment, size_t commentLen) {
    return guarded([&] {
        return success(new PuttyPpk{PpkFile::fromKey(*KeyMaterial::generateRsa(bits), text(comment, commentLen)), {}});
    });
}

TessikResult* PuttyPpk_generate_ec(int32_t curve, const char* comment, size_t commentLen) {
    return guarded([&] {
        return success(new PuttyPpk{PpkFile::fromKey(*KeyMaterial::generateEc(curve), text(comment, commentLen)), {}});
    });
}

TessikResult* PuttyPpk_generate_ed25519(const char* comment, size_t commentLen) {
    return guarded([&] {
        return success(new PuttyPpk{PpkFile::fromKey(*KeyMaterial::generateEd25519(), text(comment, commentLen)), {}});
    });
}

TessikResult* PuttyPpk_parse(const char* data, size_t len) {
    return guarded([&] {
        SecretString original(text(data, len));
        return success(new PuttyPpk{PpkFile::parse(original.text), original});
    });
}

uint8_t PuttyPpk_is_encrypted(const PuttyPpk* ppk) {
    return ppk != nullptr && ppk->file.encrypted() ? 1 : 0;
}

TessikResult* PuttyPpk_decrypt(const PuttyPpk* ppk, const char* pass, size_t passLen) {
    return guarded([&] {
        SecretString passphrase(text(pass, passLen));
        return success(new PuttyPpk{require(ppk).file.decrypt(passphrase.text), {}});
    });
}

TessikResult* PuttyPpk_encrypt(const PuttyPpk* ppk, const char* pass, size_t passLen,
                               const PuttyPpkEncryptionConfig* config) {
    return guarded([&] {
        SecretString passphrase(text(pass, passLen));
        return success(new PuttyPpk{require(ppk).file.encrypt(passphrase.text, require(config).config), {}});
    });
}

TessikResult* PuttyPpk_to_repr(const PuttyPpk* ppk, DiplomatWriteable* out) {
    return guarded([&] {
        const PuttyPpk& p = require(ppk);
        if (!p.original.text.empty()) {
            write(out, p.original.text);
        } else {
            SecretString repr(p.file.toText());
            write(out, repr.text);
        }
        return success(nullptr);
    });
}

TessikResult* PuttyPpk_get_comment(const PuttyPpk* ppk, DiplomatWriteable* out) {
    return guarded([&] {
        write(out, require(ppk).file.comment);
        return success(nullptr);
    });
}

TessikResult* PuttyPpk_extract_putty_public_key(const PuttyPpk* ppk) {
    return guarded([&] {
        const PuttyPpk& p = require(ppk);
        return success(new PuttyPublicKey{p.file.publicBlob, p.file.comment});
    });
}

void PuttyPpk_destroy(PuttyPpk* ppk) {
    delete ppk;
}

PuttyPpkEncryptionConfig* PuttyPpkEncryptionConfig_default(void) {
    return new (std::nothrow) PuttyPpkEncryptionConfig{};
}

void PuttyPpkEncryptionConfig_destroy(PuttyPpkEncryptionConfig* config) {
    delete config;
}

TessikResult* PuttyPublicKey_to_repr(const PuttyPublicKey* key, DiplomatWriteable* out) {
    return guarded([&] {
        write(out, puttyPublicRepr(require(key).blob));
        return success(nullptr);
    });
}

void PuttyPublicKey_destroy(PuttyPublicKey* key) {
    delete key;
}

// A record's destroy function releases the record and its error, never the success value.
static void destroyResult(TessikResult* result) {
    if (result == nullptr) {
        return;
    }
    if (result->ok == 0) {
        delete static_cast<TessikError*>(result->value);
    }
    delete result;
}

void result_box_Pem_box_TessikError_destroy(TessikResult* result) {
    destroyResult(result);
}
void result_box_PrivateKey_box_TessikError_destroy(TessikResult* result) {
    destroyResult(result);
}
void result_box_SshPrivateKey_box_TessikError_destroy(TessikResult* result) {
    destroyResult(result);
}
void result_box_PuttyPpk_box_TessikError_destroy(TessikResult* result) {
    destroyResult(result);
}
void result_box_PuttyPublicKey_box_TessikError_destroy(TessikResult* result) {
    destroyResult(result);
}
void result_unit_box_TessikError_destroy(TessikResult* result) {
    destroyResult(result);
}

} // extern "C"
