#pragma once

// Inner types of the key library: SSH wire encoding, key material over OpenSSL, and the file
// formats (PEM, openssh-key-v1, PuTTY PPK v2/v3).

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorlen_tessik {

using Bytes = std::vector<uint8_t>;

// A failure reported to the program through a result record.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Key material and passphrases: wiped when released.
struct SecretBytes {
    Bytes bytes;
    SecretBytes() = default;
    explicit SecretBytes(Bytes b) : bytes(std::move(b)) {}
    SecretBytes(const SecretBytes& other) = default;
    SecretBytes& operator=(const SecretBytes& other) {
        if (this != &other) {
            wipe();
            bytes = other.bytes;
        }
        return *this;
    }
    ~SecretBytes() { wipe(); }
    void wipe() {
        if (!bytes.empty()) {
            OPENSSL_cleanse(bytes.data(), bytes.size());
        }
        bytes.clear();
    }
};

struct SecretString {
    std::string text;
    SecretString() = default;
    explicit SecretString(std::string t) : text(std::move(t)) {}
    SecretString(const SecretString&) = default;
    SecretString& operator=(const SecretString& other) {
        if (this != &other) {
            OPENSSL_cleanse(text.data(), text.size());
            text = other.text;
        }
        return *this;
    }
    ~SecretString() { OPENSSL_cleanse(text.data(), text.size()); }
};

class Writer {
public:
    void u32(uint32_t v);
    void raw(const uint8_t* data, size_t size);
    void raw(const Bytes& b) { raw(b.data(), b.size()); }
    void string(const uint8_t* data, size_t size);
    void string(const Bytes& b) { string(b.data(), b.size()); }
    void string(const std::string& s) { string(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
    void mpint(const BIGNUM* bn);
    Bytes& bytes() { return out_; }
    ~Writer() { OPENSSL_cleanse(out_.data(), out_.size()); }

private:
    Bytes out_;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit Reader(const Bytes& b) : Reader(b.data(), b.size()) {}
    uint32_t u32();
    Bytes string();
    std::string text();
    BIGNUM* mpint(); // caller frees
    Bytes raw(size_t n);
    size_t remaining() const { return size_ - pos_; }
    const uint8_t* current() const { return data_ + pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

enum class KeyKind { rsa, ecdsa, ed25519 };

// One asymmetric key (private part included) held by OpenSSL.
class KeyMaterial {
public:
    explicit KeyMaterial(EVP_PKEY* pkey); // takes ownership
    ~KeyMaterial();
    KeyMaterial(const KeyMaterial&) = delete;
    KeyMaterial& operator=(const KeyMaterial&) = delete;

    static std::shared_ptr<KeyMaterial> generateRsa(size_t bits);
    static std::shared_ptr<KeyMaterial> generateEc(int curveCode);
    static std::shared_ptr<KeyMaterial> generateEd25519();

    KeyKind kind() const { return kind_; }
    EVP_PKEY* pkey() const { return pkey_; }
    // "ssh-rsa", "ecdsa-sha2-nistp256", "ssh-ed25519", ...
    std::string sshName() const;
    std::string curveName() const; // "nistp256" etc., ECDSA only

    Bytes publicBlob() const;
    // Throws Failure unless the public part is the one the private part makes (for keys read by
    // OpenSSL, which takes both parts as the file gives them).
    void checkPublicPart() const;
    // The key-specific fields of an openssh-key-v1 private section (after the type name).
    void writeOpenSshPrivate(Writer& w) const;
    static std::shared_ptr<KeyMaterial> readOpenSshPrivate(const std::string& type, Reader& r);
    // PuTTY's private blob and its reading from public and private blobs.
    SecretBytes ppkPrivateBlob() const;
    static std::shared_ptr<KeyMaterial> fromPpk(const std::string& type, const Bytes& publicBlob,
                                                const Bytes& privateBlob);

private:
    EVP_PKEY* pkey_;
    KeyKind kind_;
};

struct PemDocument {
    std::string label;
    std::vector<std::pair<std::string, std::string>> headers;
    Bytes data;

    static PemDocument parse(const std::string& text);
    std::string toText() const;
};

// openssh-key-v1.
std::string writeOpenSshPrivateKey(const KeyMaterial& key, const std::string& comment, const std::string& passphrase);
std::shared_ptr<KeyMaterial> readOpenSshPrivateKey(const Bytes& data, const std::string& passphrase,
                                                   std::string& comment);

std::string base64Encode(const uint8_t* data, size_t size);
Bytes base64Decode(const std::string& text); // throws Failure
Bytes randomBytes(size_t n);

} // namespace quorlen_tessik
