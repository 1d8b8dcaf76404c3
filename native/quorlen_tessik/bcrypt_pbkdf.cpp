// bcrypt_pbkdf as OpenSSH defines it: SHA-512 collapses passphrase and salt, an eksblowfish hash
// mixes them, and the rounds are combined PBKDF2-style with a strided output.

#include "bcrypt_pbkdf.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>

namespace quorlen_tessik {

namespace {

#include "blowfish_tables.inc"

struct Blowfish {
    uint32_t S[4][256];
    uint32_t P[18];

    Blowfish() {
        std::memcpy(S, blowfishInitS, sizeof S);
        std::memcpy(P, blowfishInitP, sizeof P);
    }
    ~Blowfish() { OPENSSL_cleanse(this, sizeof *this); }

    uint32_t f(uint32_t x) const {
        return ((S[0][(x >> 24) & 0xFF] + S[1][(x >> 16) & 0xFF]) ^ S[2][(x >> 8) & 0xFF]) + S[3][x & 0xFF];
    }

    void encipher(uint32_t& xl, uint32_t& xr) const {
        uint32_t l = xl ^ P[0];
        uint32_t r = xr;
        for (int i = 1; i <= 16; i += 2) {
            r ^= f(l) ^ P[i];
            l ^= f(r) ^ P[i + 1];
        }
        xl = r ^ P[17];
        xr = l;
    }

    static uint32_t streamWord(const uint8_t* data, size_t size, size_t& current) {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i, ++current) {
            if (current >= size) {
                current = 0;
            }
            word = (word << 8) | data[current];
        }
        return word;
    }

    void expandState(const uint8_t* data, size_t dataSize, const uint8_t* key, size_t keySize) {
        size_t j = 0;
        for (uint32_t& p : P) {
            p ^= streamWord(key, keySize, j);
        }
        j = 0;
        uint32_t l = 0;
        uint32_t r = 0;
        for (int i = 0; i < 18; i += 2) {
            if (data != nullptr) {
                l ^= streamWord(data, dataSize, j);
                r ^= streamWord(data, dataSize, j);
            }
            encipher(l, r);
            P[i] = l;
            P[i + 1] = r;
        }
        for (auto& box : S) {
            for (int k = 0; k < 256; k += 2) {
                if (data != nullptr) {
                    l ^= streamWord(data, dataSize, j);
                    r ^= streamWord(data, dataSize, j);
                }
                encipher(l, r);
                box[k] = l;
                box[k + 1] = r;
            }
        }
    }
};

constexpr size_t hashWords = 8;
constexpr size_t hashSize = hashWords * 4;

void bcryptHash(const uint8_t* sha2pass, const uint8_t* sha2salt, uint8_t* out) {
    static const uint8_t magic[hashSize + 1] = "OxychromaticBlowfishSwatDynamite";
    Blowfish state;
    state.expandState(sha2salt, SHA512_DIGEST_LENGTH, sha2pass, SHA512_DIGEST_LENGTH);
    for (int i = 0; i < 64; ++i) {
        state.expandState(nullptr, 0, sha2salt, SHA512_DIGEST_LENGTH);
        state.expandState(nullptr, 0, sha2pass, SHA512_DIGEST_LENGTH);
    }
    uint32_t data[hashWords];
    size_t j = 0;
    for (uint32_t& word : data) {
        word = Blowfish::streamWord(magic, hashSize, j);
    }
    for (int i = 0; i < 64; ++i) {
        for (size_t b = 0; b < hashWords; b += 2) {
            state.encipher(data[b], data[b + 1]);
        }
    }
    for (size_t i = 0; i < hashWords; ++i) {
        out[4 * i + 3] = uint8_t(data[i] >> 24);
        out[4 * i + 2] = uint8_t(data[i] >> 16);
        out[4 * i + 1] = uint8_t(data[i] >> 8);
        out[4 * i + 0] = uint8_t(data[i]);
    }
    OPENSSL_cleanse(data, sizeof data);
}

} // namespace

int bcryptPbkdf(const uint8_t* pass, size_t passLen, const uint8_t* salt, size_t saltLen, uint8_t* key, size_t keyLen,
                unsigned rounds) {
    if (rounds < 1 || passLen == 0 || saltLen == 0 || keyLen == 0 || keyLen > hashSize * hashSize ||
        saltLen > (1u << 20)) {
        return -1;
    }
    const size_t stride = (keyLen + hashSize - 1) / hashSize;
    size_t amount = (keyLen + stride - 1) / stride;
    const size_t originalKeyLen = keyLen;

    uint8_t sha2pass[SHA512_DIGEST_LENGTH];
    uint8_t sha2salt[SHA512_DIGEST_LENGTH];
    uint8_t out[hashSize];
    uint8_t tmp[hashSize];
    SHA512(pass, passLen, sha2pass);

    for (uint32_t count = 1; keyLen > 0; ++count) {
        const uint8_t countSalt[4] = {uint8_t(count >> 24), uint8_t(count >> 16), uint8_t(count >> 8), uint8_t(count)};
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestInit_ex(ctx, EVP_sha512(), nullptr);
        EVP_DigestUpdate(ctx, salt, saltLen);
        EVP_DigestUpdate(ctx, countSalt, sizeof countSalt);
        EVP_DigestFinal_ex(ctx, sha2salt, nullptr);
        EVP_MD_CTX_free(ctx);
        bcryptHash(sha2pass, sha2salt, tmp);
        std::memcpy(out, tmp, sizeof out);
        for (unsigned i = 1; i < rounds; ++i) {
            SHA512(tmp, sizeof tmp, sha2salt);
            bcryptHash(sha2pass, sha2salt, tmp);
            for (size_t j = 0; j < sizeof out; ++j) {
                out[j] ^= tmp[j];
            }
        }
        amount = std::min(amount, keyLen);
        size_t i = 0;
        for (; i < amount; ++i) {
            const size_t dest = i * stride + (count - 1);
            if (dest >= originalKeyLen) {
                break;
            }
            key[dest] = out[i];
        }
        keyLen -= i;
    }
    OPENSSL_cleanse(sha2pass, sizeof sha2pass);
    OPENSSL_cleanse(sha2salt, sizeof sha2salt);
    OPENSSL_cleanse(out, sizeof out);
    OPENSSL_cleanse(tmp, sizeof tmp);
    return 0;
}

} // namespace quorlen_tessik
