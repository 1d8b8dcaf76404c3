// PuTTY's PPK files. Version 3: Argon2 derives cipher key, IV and MAC key (80 bytes) from the
// passphrase; AES-256-CBC; HMAC-SHA-256 over algorithm, encryption, comment, public and private
// blobs. Version 2 (read only): SHA-1 derived keys and HMAC-SHA-1.

#include "ppk_format.h"

#include <argon2.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <cstring>
#include <sstream>

namespace quorlen_tessik {

namespace {

constexpr size_t lineWidth = 64;
constexpr uint32_t maxLines = 4096;

std::string hex(const Bytes& b) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t v : b) {
        out.push_back(digits[v >> 4]);
        out.push_back(digits[v & 15]);
    }
    return out;
}

Bytes unhex(const std::string& text) {
    if (text.size() % 2 != 0) {
        throw Failure("invalid hexadecimal field");
    }
    Bytes out;
    for (size_t i = 0; i < text.size(); i += 2) {
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            throw Failure("invalid hexadecimal field");
        };
        out.push_back(uint8_t(nibble(text[i]) << 4 | nibble(text[i + 1])));
    }
    return out;
}

uint32_t number(const std::string& text) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        throw Failure("invalid number field");
    }
    return uint32_t(std::stoul(text));
}

std::string wrapped(const Bytes& data, size_t& lines) {
    const std::string encoded = base64Encode(data.data(), data.size());
    std::string out;
    lines = 0;
    for (size_t i = 0; i < encoded.size(); i += lineWidth) {
        out += encoded.substr(i, lineWidth) + "\n";
        ++lines;
    }
    return out;
}

Bytes macInput(const PpkFile& f, const Bytes& plainPrivate) {
    Writer w;
    w.string(f.algorithm);
    w.string(f.encryption);
    w.string(f.comment);
    w.string(f.publicBlob);
    w.string(plainPrivate);
    return w.bytes();
}

Bytes hmac(const EVP_MD* md, const Bytes& key, const Bytes& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    static const uint8_t empty = 0;
    if (HMAC(md, key.empty() ? &empty : key.data(), int(key.size()), data.data(), data.size(), out, &len) == nullptr) {
        throw Failure("MAC computation failed");
    }
    return Bytes(out, out + len);
}

bool sameMac(const Bytes& a, const Bytes& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

argon2_type argonType(const std::string& name) {
    if (name == "Argon2id")
        return Argon2_id;
    if (name == "Argon2i")
        return Argon2_i;
    if (name == "Argon2d")
        return Argon2_d;
    throw Failure("unsupported key derivation " + name);
}

// Cipher key (32), IV (16) and MAC key (32) of a version 3 file.
SecretBytes deriveV3(const std::string& passphrase, const PpkEncryptionConfig& kdf, const Bytes& salt) {
    // Files come from elsewhere and the derivation runs before the passphrase can be checked:
    // refuse one that would cost more than 256 MiB or about a gigabyte of memory passes (a few
    // seconds). PuTTY's own files use 8 MiB and passes tuned to a tenth of a second.
    const uint64_t work = uint64_t(kdf.memoryKiB) * kdf.passes;
    if (kdf.memoryKiB < 8 || kdf.memoryKiB > maxArgon2MemoryKiB || kdf.passes < 1 || work > maxArgon2WorkKiB ||
        kdf.parallelism < 1 || kdf.parallelism > 64 || salt.empty()) {
        throw Failure("unsupported key derivation parameters");
    }
    SecretBytes out(Bytes(80));
    const int rc =
        argon2_hash(kdf.passes, kdf.memoryKiB, kdf.parallelism, passphrase.data(), passphrase.size(), salt.data(),
                    salt.size(), out.bytes.data(), out.bytes.size(), nullptr, 0, argonType(kdf.kdf), ARGON2_VERSION_13);
    if (rc != ARGON2_OK) {
        throw Failure("key derivation failed");
    }
    return out;
}

void aesCbc(const uint8_t* key, const uint8_t* iv, Bytes& data, bool encrypt) {
    if (data.size() % 16 != 0) {
        throw Failure("private key length is not a whole number of blocks");
    }
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int outLen = 0;
    const bool ok = ctx != nullptr && EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv, encrypt) == 1 &&
                    EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
                    EVP_CipherUpdate(ctx, data.data(), &outLen, data.data(), int(data.size())) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) {
        throw Failure("key encryption failed");
    }
}

Bytes sha1(const Bytes& data) {
    Bytes out(SHA_DIGEST_LENGTH);
    SHA1(data.data(), data.size(), out.data());
    return out;
}

} // namespace

PpkFile PpkFile::parse(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    size_t pos = 0;
    auto field = [&](const std::string& name) -> std::string {
        if (pos >= lines.size()) {
            throw Failure("truncated PPK file (" + name + ")");
        }
        const std::string& line = lines[pos];
        const std::string prefix = name + ": ";
        if (line.compare(0, prefix.size(), prefix) != 0) {
            throw Failure("PPK field " + name + " expected");
        }
        ++pos;
        return line.substr(prefix.size());
    };
    auto block = [&](const std::string& name) {
        const uint32_t count = number(field(name));
        if (count > maxLines || pos + count > lines.size()) {
            throw Failure("truncated PPK file");
        }
        std::string body;
        for (uint32_t i = 0; i < count; ++i) {
            body += lines[pos++];
        }
        return base64Decode(body);
    };

    PpkFile f;
    while (pos < lines.size() && lines[pos].empty()) {
        ++pos;
    }
    if (pos < lines.size() && lines[pos].rfind("PuTTY-User-Key-File-3: ", 0) == 0) {
        f.version = 3;
        f.algorithm = field("PuTTY-User-Key-File-3");
    } else if (pos < lines.size() && lines[pos].rfind("PuTTY-User-Key-File-2: ", 0) == 0) {
        f.version = 2;
        f.algorithm = field("PuTTY-User-Key-File-2");
    } else {
        throw Failure("not a PuTTY key file");
    }
    f.encryption = field("Encryption");
    if (f.encryption != "none" && f.encryption != "aes256-cbc") {
        throw Failure("unsupported PPK encryption " + f.encryption);
    }
    f.comment = field("Comment");
    f.publicBlob = block("Public-Lines");
    if (f.version == 3 && f.encrypted()) {
        f.kdf.kdf = field("Key-Derivation");
        argonType(f.kdf.kdf);
        f.kdf.memoryKiB = number(field("Argon2-Memory"));
        f.kdf.passes = number(field("Argon2-Passes"));
        f.kdf.parallelism = number(field("Argon2-Parallelism"));
        f.salt = unhex(field("Argon2-Salt"));
    }
    f.privateBlob = SecretBytes(block("Private-Lines"));
    f.mac = unhex(field("Private-MAC"));
    if (Reader(f.publicBlob).text() != f.algorithm) {
        throw Failure("PPK key type does not match its public key");
    }
    if (!f.encrypted()) {
        // An unencrypted file's MAC still guards it against damage.
        const Bytes expected =
            f.version == 3
                ? hmac(EVP_sha256(), Bytes(), macInput(f, f.privateBlob.bytes))
                : hmac(EVP_sha1(),
                       sha1(Bytes{'p', 'u', 't', 't', 'y', '-', 'p', 'r', 'i', 'v', 'a', 't', 'e', '-', 'k',
                                  'e', 'y', '-', 'f', 'i', 'l', 'e', '-', 'm', 'a', 'c', '-', 'k', 'e', 'y'}),
                       macInput(f, f.privateBlob.bytes));
        if (!sameMac(expected, f.mac)) {
            throw Failure("PPK file is damaged (MAC mismatch)");
        }
        // The public part that callers take from the file must be the private key's own.
        f.key();
    }
    return f;
}

std::string PpkFile::toText() const {
    if (version != 3) {
        throw Failure("only version 3 key files are written");
    }
    size_t lines = 0;
    std::string out = "PuTTY-User-Key-File-3: " + algorithm + "\n";
    out += "Encryption: " + encryption + "\n";
    out += "Comment: " + comment + "\n";
    const std::string pub = wrapped(publicBlob, lines);
    out += "Public-Lines: " + std::to_string(lines) + "\n" + pub;
    if (encrypted()) {
        out += "Key-Derivation: " + kdf.kdf + "\n";
        out += "Argon2-Memory: " + std::to_string(kdf.memoryKiB) + "\n";
        out += "Argon2-Passes: " + std::to_string(kdf.passes) + "\n";
        out += "Argon2-Parallelism: " + std::to_string(kdf.parallelism) + "\n";
        out += "Argon2-Salt: " + hex(salt) + "\n";
    }
    const std::string priv = wrapped(privateBlob.bytes, lines);
    out += "Private-Lines: " + std::to_string(lines) + "\n" + priv;
    out += "Private-MAC: " + hex(mac) + "\n";
    return out;
}

PpkFile PpkFile::fromKey(const KeyMaterial& key, const std::string& comment) {
    PpkFile f;
    f.algorithm = key.sshName();
    f.comment = comment;
    f.publicBlob = key.publicBlob();
    f.privateBlob = key.ppkPrivateBlob();
    f.mac = hmac(EVP_sha256(), Bytes(), macInput(f, f.privateBlob.bytes));
    return f;
}

PpkFile PpkFile::decrypt(const std::string& passphrase) const {
    if (!encrypted()) {
        throw Failure("the key file is not encrypted");
    }
    SecretBytes plain(privateBlob.bytes);
    Bytes expected;
    if (version == 3) {
        SecretBytes keys = deriveV3(passphrase, kdf, salt);
        aesCbc(keys.bytes.data(), keys.bytes.data() + 32, plain.bytes, false);
        expected = hmac(EVP_sha256(), Bytes(keys.bytes.begin() + 48, keys.bytes.end()), macInput(*this, plain.bytes));
    } else {
        Writer k0, k1;
        k0.u32(0);
        k0.raw(reinterpret_cast<const uint8_t*>(passphrase.data()), passphrase.size());
        k1.u32(1);
        k1.raw(reinterpret_cast<const uint8_t*>(passphrase.data()), passphrase.size());
        SecretBytes cipherKey(sha1(k0.bytes()));
        const Bytes second = sha1(k1.bytes());
        cipherKey.bytes.insert(cipherKey.bytes.end(), second.begin(), second.end());
        const uint8_t iv[16] = {};
        aesCbc(cipherKey.bytes.data(), iv, plain.bytes, false);
        Bytes macKeyInput{'p', 'u', 't', 't', 'y', '-', 'p', 'r', 'i', 'v', 'a', 't', 'e', '-', 'k',
                          'e', 'y', '-', 'f', 'i', 'l', 'e', '-', 'm', 'a', 'c', '-', 'k', 'e', 'y'};
        macKeyInput.insert(macKeyInput.end(), passphrase.begin(), passphrase.end());
        expected = hmac(EVP_sha1(), sha1(macKeyInput), macInput(*this, plain.bytes));
        OPENSSL_cleanse(macKeyInput.data(), macKeyInput.size());
    }
    if (!sameMac(expected, mac)) {
        throw Failure("wrong passphrase or damaged key file");
    }
    const auto material = KeyMaterial::fromPpk(algorithm, publicBlob, plain.bytes);
    return fromKey(*material, comment);
}

PpkFile PpkFile::encrypt(const std::string& passphrase, const PpkEncryptionConfig& config) const {
    if (encrypted()) {
        throw Failure("the key file is already encrypted");
    }
    if (passphrase.empty()) {
        throw Failure("an empty passphrase cannot protect a key file");
    }
    PpkFile f;
    f.algorithm = algorithm;
    f.encryption = "aes256-cbc";
    f.comment = comment;
    f.publicBlob = publicBlob;
    f.kdf = config;
    f.salt = randomBytes(16);
    SecretBytes plain(key()->ppkPrivateBlob());
    const size_t padded = (plain.bytes.size() + 15) / 16 * 16;
    const Bytes padding = randomBytes(padded - plain.bytes.size());
    plain.bytes.insert(plain.bytes.end(), padding.begin(), padding.end());
    SecretBytes keys = deriveV3(passphrase, f.kdf, f.salt);
    f.mac = hmac(EVP_sha256(), Bytes(keys.bytes.begin() + 48, keys.bytes.end()), macInput(f, plain.bytes));
    aesCbc(keys.bytes.data(), keys.bytes.data() + 32, plain.bytes, true);
    f.privateBlob = plain;
    return f;
}

std::shared_ptr<KeyMaterial> PpkFile::key() const {
    if (encrypted()) {
        throw Failure("the key file is encrypted");
    }
    return KeyMaterial::fromPpk(algorithm, publicBlob, privateBlob.bytes);
}

} // namespace quorlen_tessik
