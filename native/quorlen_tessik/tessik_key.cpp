// Wire encoding, key material over OpenSSL 3, PEM documents and the openssh-key-v1 format.

#include "bcrypt_pbkdf.h"
#include "tessik_internal.h"

#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>

#include <cstring>

namespace quorlen_tessik {

namespace {

struct BnDeleter {
    void operator()(BIGNUM* bn) const { BN_clear_free(bn); }
};
using Bn = std::unique_ptr<BIGNUM, BnDeleter>;

Bn getBn(EVP_PKEY* pkey, const char* name) {
    BIGNUM* bn = nullptr;
    if (EVP_PKEY_get_bn_param(pkey, name, &bn) != 1) {
        throw Failure(std::string("missing key parameter ") + name);
    }
    return Bn(bn);
}

struct CurveInfo {
    const char* sshCurve;
    const char* opensslGroup;
};

const CurveInfo curves[] = {{"nistp256", "prime256v1"}, {"nistp384", "secp384r1"}, {"nistp521", "secp521r1"}};

const CurveInfo& curveBySsh(const std::string& name) {
    for (const CurveInfo& c : curves) {
        if (name == c.sshCurve) {
            return c;
        }
    }
    throw Failure("unsupported curve " + name);
}

EVP_PKEY* fromParams(const char* type, OSSL_PARAM_BLD* builder) {
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(builder);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, type, nullptr);
    EVP_PKEY* pkey = nullptr;
    const bool ok = params != nullptr && ctx != nullptr && EVP_PKEY_fromdata_init(ctx) == 1 &&
                    EVP_PKEY_fromdata(ctx, &pkey, EVP_PKEY_KEYPAIR, params) == 1;
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    if (!ok) {
        EVP_PKEY_free(pkey);
        throw Failure("invalid key parameters");
    }
    return pkey;
}

// The public part (n, e) must be the one the private part makes: n = pq, ed = 1 mod (p-1) and
// mod (q-1), and iqmp the inverse of q mod p. A file that pairs one key's private part with
// another's public part would otherwise be accepted and written on as it came.
void checkRsaParts(const BIGNUM* n, const BIGNUM* e, const BIGNUM* d, const BIGNUM* p, const BIGNUM* q,
                   const BIGNUM* iqmp) {
    BN_CTX* ctx = BN_CTX_new();
    Bn product(BN_new());
    Bn pm1(BN_dup(p));
    Bn qm1(BN_dup(q));
    Bn ed(BN_new());
    Bn rest(BN_new());
    bool ok = ctx != nullptr && product && pm1 && qm1 && ed && rest && BN_cmp(p, BN_value_one()) > 0 &&
              BN_cmp(q, BN_value_one()) > 0 && BN_mul(product.get(), p, q, ctx) == 1 && BN_cmp(product.get(), n) == 0 &&
              BN_sub_word(pm1.get(), 1) == 1 && BN_sub_word(qm1.get(), 1) == 1 && BN_mul(ed.get(), e, d, ctx) == 1;
    ok = ok && BN_mod(rest.get(), ed.get(), pm1.get(), ctx) == 1 && BN_is_one(rest.get());
    ok = ok && BN_mod(rest.get(), ed.get(), qm1.get(), ctx) == 1 && BN_is_one(rest.get());
    ok = ok && BN_mod_mul(rest.get(), iqmp, q, p, ctx) == 1 && BN_is_one(rest.get());
    BN_CTX_free(ctx);
    if (!ok) {
        throw Failure("the private key does not match its public key");
    }
}

std::shared_ptr<KeyMaterial> rsaFromParts(const BIGNUM* n, const BIGNUM* e, const BIGNUM* d, const BIGNUM* p,
                                          const BIGNUM* q, const BIGNUM* iqmp) {
    checkRsaParts(n, e, d, p, q, iqmp);
    BN_CTX* ctx = BN_CTX_new();
    Bn dmp1(BN_new());
    Bn dmq1(BN_new());
    Bn pm1(BN_dup(p));
    Bn qm1(BN_dup(q));
    const bool ok = ctx && BN_sub_word(pm1.get(), 1) && BN_sub_word(qm1.get(), 1) &&
                    BN_mod(dmp1.get(), d, pm1.get(), ctx) && BN_mod(dmq1.get(), d, qm1.get(), ctx);
    BN_CTX_free(ctx);
    if (!ok) {
        throw Failure("invalid RSA key");
    }
    OSSL_PARAM_BLD* b = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_BN(b, OSSL_PKEY_PARAM_RSA_N, n);
    OSSL_PARAM_BLD_push_BN(b, OSSL_PKEY_PARAM_RSA_E, e);
    OSSL_PARAM_BLD_push_BN(b, OSSL_PKEY_PARAM_RSA_D, d);
    OSSL_PARAM_BLD_push_BN(b, OSSL_PKEY_PARAM_RSA_FACTOR1, p);
    OSSL_PARAM_BLD_push_BN(b, OSSL_PKEY_PARAM_RSA_FACTOR2, q);
    OSSL_PARAM_BLD_push_BN(b, OSSL_PKEY_PARAM_RSA_EXPONENT1, dmp1.get());
    OSSL_PARAM_BLD_push_BN(b, OSSL_PKEY_PARAM_RSA_EXPONENT2, dmq1.get());
    OSSL_PARAM_BLD_push_BN(b, OSSL_PKEY_PARAM_RSA_COEFFICIENT1, iqmp);
    EVP_PKEY* pkey = nullptr;
    try {
        pkey = fromParams("RSA", b);
    } catch (...) {
        OSSL_PARAM_BLD_free(b);
        throw;
    }
    OSSL_PARAM_BLD_free(b);
    return std::make_shared<KeyMaterial>(pkey);
}

// The stored point must be the private scalar's.
void checkEcPoint(EVP_PKEY* pkey) {
    EVP_PKEY_CTX* check = EVP_PKEY_CTX_new_from_pkey(nullptr, pkey, nullptr);
    const bool ok = check != nullptr && EVP_PKEY_pairwise_check(check) == 1;
    EVP_PKEY_CTX_free(check);
    if (!ok) {
        throw Failure("ECDSA key does not match its public point");
    }
}

std::shared_ptr<KeyMaterial> ecFromParts(const std::string& sshCurve, const Bytes& point, const BIGNUM* priv) {
    const CurveInfo& curve = curveBySsh(sshCurve);
    OSSL_PARAM_BLD* b = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_utf8_string(b, OSSL_PKEY_PARAM_GROUP_NAME, curve.opensslGroup, 0);
    OSSL_PARAM_BLD_push_octet_string(b, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size());
    OSSL_PARAM_BLD_push_BN(b, OSSL_PKEY_PARAM_PRIV_KEY, priv);
    EVP_PKEY* pkey = nullptr;
    try {
        pkey = fromParams("EC", b);
    } catch (...) {
        OSSL_PARAM_BLD_free(b);
        throw;
    }
    OSSL_PARAM_BLD_free(b);
    auto key = std::make_shared<KeyMaterial>(pkey);
    checkEcPoint(pkey);
    return key;
}

std::shared_ptr<KeyMaterial> ed25519FromSeed(const uint8_t* seed, const uint8_t* expectedPublic) {
    EVP_PKEY* pkey = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed, 32);
    if (pkey == nullptr) {
        throw Failure("invalid Ed25519 key");
    }
    auto key = std::make_shared<KeyMaterial>(pkey);
    if (expectedPublic != nullptr) {
        uint8_t pub[32];
        size_t len = sizeof pub;
        if (EVP_PKEY_get_raw_public_key(pkey, pub, &len) != 1 || std::memcmp(pub, expectedPublic, 32) != 0) {
            throw Failure("Ed25519 key does not match its public key");
        }
    }
    return key;
}

} // namespace

void Writer::u32(uint32_t v) {
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    raw(b, 4);
}

void Writer::raw(const uint8_t* data, size_t size) {
    // Grow by hand so that no stale copy of key bytes is left behind by a reallocation.
    if (out_.size() + size > out_.capacity()) {
        Bytes bigger;
        bigger.reserve(std::max(out_.capacity() * 2, out_.size() + size + 64));
        bigger.assign(out_.begin(), out_.end());
        OPENSSL_cleanse(out_.data(), out_.size());
        out_.swap(bigger);
    }
    out_.insert(out_.end(), data, data + size);
}

void Writer::string(const uint8_t* data, size_t size) {
    u32(uint32_t(size));
    raw(data, size);
}

void Writer::mpint(const BIGNUM* bn) {
    // OpenSSL's MPI form is SSH's mpint: a 4-byte length and big-endian two's complement.
    const int size = BN_bn2mpi(bn, nullptr);
    Bytes buffer(static_cast<size_t>(size));
    BN_bn2mpi(bn, buffer.data());
    raw(buffer);
    OPENSSL_cleanse(buffer.data(), buffer.size());
}

uint32_t Reader::u32() {
    if (remaining() < 4) {
        throw Failure("truncated key data");
    }
    const uint8_t* p = data_ + pos_;
    pos_ += 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

Bytes Reader::raw(size_t n) {
    if (remaining() < n) {
        throw Failure("truncated key data");
    }
    Bytes out(data_ + pos_, data_ + pos_ + n);
    pos_ += n;
    return out;
}

Bytes Reader::string() {
    return raw(u32());
}

std::string Reader::text() {
    const Bytes b = string();
    return std::string(b.begin(), b.end());
}

BIGNUM* Reader::mpint() {
    const uint32_t size = u32();
    if (remaining() < size) {
        throw Failure("truncated key data");
    }
    if (size > 0 && (data_[pos_] & 0x80) != 0) {
        throw Failure("negative integer in key data");
    }
    BIGNUM* bn = BN_bin2bn(data_ + pos_, int(size), nullptr);
    pos_ += size;
    if (bn == nullptr) {
        throw Failure("invalid integer in key data");
    }
    return bn;
}

KeyMaterial::KeyMaterial(EVP_PKEY* pkey) : pkey_(pkey) {
    switch (EVP_PKEY_get_base_id(pkey)) {
    case EVP_PKEY_RSA:
        kind_ = KeyKind::rsa;
        break;
    case EVP_PKEY_EC:
        kind_ = KeyKind::ecdsa;
        break;
    case EVP_PKEY_ED25519:
        kind_ = KeyKind::ed25519;
        break;
    default:
        EVP_PKEY_free(pkey);
        pkey_ = nullptr;
        throw Failure("unsupported key type");
    }
    if (kind_ == KeyKind::ecdsa) {
        curveName(); // rejects curves SSH has no name for
    }
}

void KeyMaterial::checkPublicPart() const {
    switch (kind_) {
    case KeyKind::rsa:
        checkRsaParts(getBn(pkey_, OSSL_PKEY_PARAM_RSA_N).get(), getBn(pkey_, OSSL_PKEY_PARAM_RSA_E).get(),
                      getBn(pkey_, OSSL_PKEY_PARAM_RSA_D).get(), getBn(pkey_, OSSL_PKEY_PARAM_RSA_FACTOR1).get(),
                      getBn(pkey_, OSSL_PKEY_PARAM_RSA_FACTOR2).get(),
                      getBn(pkey_, OSSL_PKEY_PARAM_RSA_COEFFICIENT1).get());
        break;
    case KeyKind::ecdsa:
        checkEcPoint(pkey_);
        break;
    case KeyKind::ed25519:
        break; // the public key is always computed from the seed
    }
}

KeyMaterial::~KeyMaterial() {
    EVP_PKEY_free(pkey_);
}

std::shared_ptr<KeyMaterial> KeyMaterial::generateRsa(size_t bits) {
    if (bits < 1024 || bits > 16384) {
        throw Failure("unsupported RSA key size");
    }
    EVP_PKEY* pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", bits);
    if (pkey == nullptr) {
        throw Failure("RSA key generation failed");
    }
    return std::make_shared<KeyMaterial>(pkey);
}

std::shared_ptr<KeyMaterial> KeyMaterial::generateEc(int curveCode) {
    if (curveCode < 0 || curveCode > 2) {
        throw Failure("unsupported curve code");
    }
    EVP_PKEY* pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curves[curveCode].opensslGroup);
    if (pkey == nullptr) {
        throw Failure("ECDSA key generation failed");
    }
    return std::make_shared<KeyMaterial>(pkey);
}

std::shared_ptr<KeyMaterial> KeyMaterial::generateEd25519() {
    EVP_PKEY* pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (pkey == nullptr) {
        throw Failure("Ed25519 key generation failed");
    }
    return std::make_shared<KeyMaterial>(pkey);
}

std::string KeyMaterial::curveName() const {
    char group[64] = {};
    size_t len = 0;
    if (EVP_PKEY_get_utf8_string_param(pkey_, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &len) != 1) {
        throw Failure("ECDSA key without a curve");
    }
    for (const CurveInfo& c : curves) {
        if (std::strcmp(group, c.opensslGroup) == 0) {
            return c.sshCurve;
        }
    }
    throw Failure(std::string("unsupported curve ") + group);
}

std::string KeyMaterial::sshName() const {
    switch (kind_) {
    case KeyKind::rsa:
        return "ssh-rsa";
    case KeyKind::ecdsa:
        return "ecdsa-sha2-" + curveName();
    case KeyKind::ed25519:
        return "ssh-ed25519";
    }
    return {};
}

namespace {

Bytes ecPoint(EVP_PKEY* pkey) {
    size_t len = 0;
    if (EVP_PKEY_get_octet_string_param(pkey, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, nullptr, 0, &len) != 1) {
        throw Failure("ECDSA key without a public point");
    }
    Bytes point(len);
    EVP_PKEY_get_octet_string_param(pkey, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, point.data(), point.size(), &len);
    point.resize(len);
    return point;
}

Bytes ed25519Public(EVP_PKEY* pkey) {
    Bytes pub(32);
    size_t len = pub.size();
    if (EVP_PKEY_get_raw_public_key(pkey, pub.data(), &len) != 1 || len != 32) {
        throw Failure("invalid Ed25519 key");
    }
    return pub;
}

SecretBytes ed25519Seed(EVP_PKEY* pkey) {
    SecretBytes seed(Bytes(32));
    size_t len = 32;
    if (EVP_PKEY_get_raw_private_key(pkey, seed.bytes.data(), &len) != 1 || len != 32) {
        throw Failure("invalid Ed25519 key");
    }
    return seed;
}

} // namespace

Bytes KeyMaterial::publicBlob() const {
    Writer w;
    w.string(sshName());
    switch (kind_) {
    case KeyKind::rsa:
        w.mpint(getBn(pkey_, OSSL_PKEY_PARAM_RSA_E).get());
        w.mpint(getBn(pkey_, OSSL_PKEY_PARAM_RSA_N).get());
        break;
    case KeyKind::ecdsa:
        w.string(curveName());
        w.string(ecPoint(pkey_));
        break;
    case KeyKind::ed25519:
        w.string(ed25519Public(pkey_));
        break;
    }
    return w.bytes();
}

void KeyMaterial::writeOpenSshPrivate(Writer& w) const {
    w.string(sshName());
    switch (kind_) {
    case KeyKind::rsa:
        w.mpint(getBn(pkey_, OSSL_PKEY_PARAM_RSA_N).get());
        w.mpint(getBn(pkey_, OSSL_PKEY_PARAM_RSA_E).get());
        w.mpint(getBn(pkey_, OSSL_PKEY_PARAM_RSA_D).get());
        w.mpint(getBn(pkey_, OSSL_PKEY_PARAM_RSA_COEFFICIENT1).get());
        w.mpint(getBn(pkey_, OSSL_PKEY_PARAM_RSA_FACTOR1).get());
        w.mpint(getBn(pkey_, OSSL_PKEY_PARAM_RSA_FACTOR2).get());
        break;
    case KeyKind::ecdsa:
        w.string(curveName());
        w.string(ecPoint(pkey_));
        w.mpint(getBn(pkey_, OSSL_PKEY_PARAM_PRIV_KEY).get());
        break;
    case KeyKind::ed25519: {
        const Bytes pub = ed25519Public(pkey_);
        SecretBytes both = ed25519Seed(pkey_);
        both.bytes.insert(both.bytes.end(), pub.begin(), pub.end());
        w.string(pub);
        w.string(both.bytes);
        break;
    }
    }
}

std::shared_ptr<KeyMaterial> KeyMaterial::readOpenSshPrivate(const std::string& type, Reader& r) {
    if (type == "ssh-rsa") {
        Bn n(r.mpint()), e(r.mpint()), d(r.mpint()), iqmp(r.mpint()), p(r.mpint()), q(r.mpint());
        return rsaFromParts(n.get(), e.get(), d.get(), p.get(), q.get(), iqmp.get());
    }
    if (type.rfind("ecdsa-sha2-", 0) == 0) {
        const std::string curve = r.text();
        if (type != "ecdsa-sha2-" + curve) {
            throw Failure("ECDSA key names two curves");
        }
        const Bytes point = r.string();
        Bn priv(r.mpint());
        return ecFromParts(curve, point, priv.get());
    }
    if (type == "ssh-ed25519") {
        const Bytes pub = r.string();
        SecretBytes both(r.string());
        if (pub.size() != 32 || both.bytes.size() != 64) {
            throw Failure("invalid Ed25519 key");
        }
        return ed25519FromSeed(both.bytes.data(), pub.data());
    }
    throw Failure("unsupported key type " + type);
}

SecretBytes KeyMaterial::ppkPrivateBlob() const {
    Writer w;
    switch (kind_) {
    case KeyKind::rsa:
        w.mpint(getBn(pkey_, OSSL_PKEY_PARAM_RSA_D).get());
        w.mpint(getBn(pkey_, OSSL_PKEY_PARAM_RSA_FACTOR1).get());
        w.mpint(getBn(pkey_, OSSL_PKEY_PARAM_RSA_FACTOR2).get());
        w.mpint(getBn(pkey_, OSSL_PKEY_PARAM_RSA_COEFFICIENT1).get());
        break;
    case KeyKind::ecdsa:
        w.mpint(getBn(pkey_, OSSL_PKEY_PARAM_PRIV_KEY).get());
        break;
    case KeyKind::ed25519: {
        // PuTTY keeps the seed as a little-endian integer: high (trailing) zero bytes dropped.
        SecretBytes seed = ed25519Seed(pkey_);
        size_t len = seed.bytes.size();
        while (len > 0 && seed.bytes[len - 1] == 0) {
            --len;
        }
        w.string(seed.bytes.data(), len);
        break;
    }
    }
    return SecretBytes(w.bytes());
}

namespace {

std::shared_ptr<KeyMaterial> fromPpkParts(const std::string& type, const Bytes& publicBlob, const Bytes& privateBlob) {
    Reader pub(publicBlob);
    Reader priv(privateBlob);
    if (pub.text() != type) {
        throw Failure("PPK key type does not match its public key");
    }
    if (type == "ssh-rsa") {
        Bn e(pub.mpint()), n(pub.mpint());
        Bn d(priv.mpint()), p(priv.mpint()), q(priv.mpint()), iqmp(priv.mpint());
        return rsaFromParts(n.get(), e.get(), d.get(), p.get(), q.get(), iqmp.get());
    }
    if (type.rfind("ecdsa-sha2-", 0) == 0) {
        const std::string curve = pub.text();
        if (type != "ecdsa-sha2-" + curve) {
            throw Failure("ECDSA key names two curves");
        }
        const Bytes point = pub.string();
        Bn d(priv.mpint());
        return ecFromParts(curve, point, d.get());
    }
    if (type == "ssh-ed25519") {
        const Bytes pk = pub.string();
        SecretBytes little(priv.string());
        if (pk.size() != 32 || little.bytes.size() > 32) {
            throw Failure("invalid Ed25519 key");
        }
        little.bytes.resize(32, 0);
        return ed25519FromSeed(little.bytes.data(), pk.data());
    }
    throw Failure("unsupported key type " + type);
}

} // namespace

std::shared_ptr<KeyMaterial> KeyMaterial::fromPpk(const std::string& type, const Bytes& publicBlob,
                                                  const Bytes& privateBlob) {
    const std::shared_ptr<KeyMaterial> key = fromPpkParts(type, publicBlob, privateBlob);
    // The file's public blob must be exactly the one the private part rebuilds: no trailing
    // bytes, no curve other than the declared algorithm's, no other key's public part.
    if (key->sshName() != type || key->publicBlob() != publicBlob) {
        throw Failure("the private key does not match its public key");
    }
    return key;
}

std::string base64Encode(const uint8_t* data, size_t size) {
    std::string out(4 * ((size + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, int(size));
    out.resize(size_t(n));
    return out;
}

Bytes base64Decode(const std::string& text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c != '\n' && c != '\r' && c != ' ' && c != '\t') {
            clean.push_back(c);
        }
    }
    if (clean.size() % 4 != 0) {
        throw Failure("invalid Base64");
    }
    for (size_t i = 0; i < clean.size(); ++i) {
        const char c = clean[i];
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '/' || (c == '=' && i + 2 >= clean.size());
        if (!ok) {
            throw Failure("invalid Base64");
        }
    }
    Bytes out(clean.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()), int(clean.size()));
    if (n < 0) {
        throw Failure("invalid Base64");
    }
    size_t size = size_t(n);
    if (!clean.empty() && clean.back() == '=') {
        --size;
        if (clean[clean.size() - 2] == '=') {
            --size;
        }
    }
    out.resize(size);
    return out;
}

Bytes randomBytes(size_t n) {
    Bytes out(n);
    if (RAND_bytes(out.data(), int(n)) != 1) {
        throw Failure("no random bytes");
    }
    return out;
}

PemDocument PemDocument::parse(const std::string& text) {
    const std::string beginMark = "-----BEGIN ";
    const size_t begin = text.find(beginMark);
    if (begin == std::string::npos) {
        throw Failure("no PEM document");
    }
    const size_t labelStart = begin + beginMark.size();
    const size_t labelEnd = text.find("-----", labelStart);
    if (labelEnd == std::string::npos) {
        throw Failure("malformed PEM header");
    }
    PemDocument doc;
    doc.label = text.substr(labelStart, labelEnd - labelStart);
    const std::string endMark = "-----END " + doc.label + "-----";
    const size_t bodyStart = text.find('\n', labelEnd);
    const size_t end = text.find(endMark, labelEnd);
    if (bodyStart == std::string::npos || end == std::string::npos || end < bodyStart) {
        throw Failure("malformed PEM document");
    }
    std::string body;
    size_t pos = bodyStart + 1;
    bool inHeaders = true;
    while (pos < end) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos || eol > end) {
            eol = end;
        }
        std::string line = text.substr(pos, eol - pos);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        pos = eol + 1;
        const size_t colon = line.find(':');
        if (inHeaders && colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') {
                value.erase(value.begin());
            }
            doc.headers.emplace_back(line.substr(0, colon), value);
            continue;
        }
        inHeaders = false;
        body += line;
    }
    doc.data = base64Decode(body);
    if (doc.data.empty()) {
        throw Failure("empty PEM document");
    }
    return doc;
}

std::string PemDocument::toText() const {
    const size_t width = label == "OPENSSH PRIVATE KEY" ? 70 : 64;
    std::string out = "-----BEGIN " + label + "-----\n";
    for (const auto& [name, value] : headers) {
        out += name + ": " + value + "\n";
    }
    if (!headers.empty()) {
        out += "\n";
    }
    const std::string encoded = base64Encode(data.data(), data.size());
    for (size_t i = 0; i < encoded.size(); i += width) {
        out += encoded.substr(i, width) + "\n";
    }
    out += "-----END " + label + "-----\n";
    return out;
}

// openssh-key-v1 ----------------------------------------------------------------------------

namespace {

const char opensshMagic[] = "openssh-key-v1"; // followed by its NUL in the file
constexpr unsigned bcryptRounds = 16;
constexpr uint32_t maxBcryptRounds = 256;

struct CipherInfo {
    const char* name;
    const EVP_CIPHER* (*cipher)();
    size_t keyLen;
    size_t blockSize;
};

const CipherInfo ciphers[] = {
    {"aes256-ctr", EVP_aes_256_ctr, 32, 16}, {"aes192-ctr", EVP_aes_192_ctr, 24, 16},
    {"aes128-ctr", EVP_aes_128_ctr, 16, 16}, {"aes256-cbc", EVP_aes_256_cbc, 32, 16},
    {"aes192-cbc", EVP_aes_192_cbc, 24, 16}, {"aes128-cbc", EVP_aes_128_cbc, 16, 16},
};

void cryptInPlace(const CipherInfo& info, const uint8_t* key, const uint8_t* iv, Bytes& data, bool encrypt) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int outLen = 0;
    const bool ok = ctx != nullptr && EVP_CipherInit_ex(ctx, info.cipher(), nullptr, key, iv, encrypt ? 1 : 0) == 1 &&
                    EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
                    EVP_CipherUpdate(ctx, data.data(), &outLen, data.data(), int(data.size())) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok || size_t(outLen) != data.size()) {
        throw Failure("key encryption failed");
    }
}

} // namespace

std::string writeOpenSshPrivateKey(const KeyMaterial& key, const std::string& comment, const std::string& passphrase) {
    const bool encrypted = !passphrase.empty();
    const CipherInfo& cipher = ciphers[0];
    Bytes salt;
    Writer outer;
    outer.raw(reinterpret_cast<const uint8_t*>(opensshMagic), sizeof opensshMagic);
    outer.string(std::string(encrypted ? cipher.name : "none"));
    outer.string(std::string(encrypted ? "bcrypt" : "none"));
    if (encrypted) {
        salt = randomBytes(16);
        Writer options;
        options.string(salt);
        options.u32(bcryptRounds);
        outer.string(options.bytes());
    } else {
        outer.string(Bytes());
    }
    outer.u32(1);
    outer.string(key.publicBlob());

    Writer inner;
    const Bytes check = randomBytes(4);
    inner.raw(check);
    inner.raw(check);
    key.writeOpenSshPrivate(inner);
    inner.string(comment);
    const size_t block = encrypted ? cipher.blockSize : 8;
    for (uint8_t pad = 1; inner.bytes().size() % block != 0; ++pad) {
        inner.raw(&pad, 1);
    }
    if (encrypted) {
        SecretBytes derived(Bytes(cipher.keyLen + 16));
        if (bcryptPbkdf(reinterpret_cast<const uint8_t*>(passphrase.data()), passphrase.size(), salt.data(),
                        salt.size(), derived.bytes.data(), derived.bytes.size(), bcryptRounds) != 0) {
            throw Failure("key derivation failed");
        }
        cryptInPlace(cipher, derived.bytes.data(), derived.bytes.data() + cipher.keyLen, inner.bytes(), true);
    }
    outer.string(inner.bytes());
    PemDocument doc{"OPENSSH PRIVATE KEY", {}, outer.bytes()};
    const std::string text = doc.toText();
    OPENSSL_cleanse(doc.data.data(), doc.data.size());
    return text;
}

std::shared_ptr<KeyMaterial> readOpenSshPrivateKey(const Bytes& data, const std::string& passphrase,
                                                   std::string& comment) {
    if (data.size() < sizeof opensshMagic || std::memcmp(data.data(), opensshMagic, sizeof opensshMagic) != 0) {
        throw Failure("not an openssh-key-v1 key");
    }
    Reader r(data.data() + sizeof opensshMagic, data.size() - sizeof opensshMagic);
    const std::string cipherName = r.text();
    const std::string kdfName = r.text();
    const Bytes kdfOptions = r.string();
    if (r.u32() != 1) {
        throw Failure("only files with one key are supported");
    }
    const Bytes publicBlob = r.string();
    SecretBytes section(r.string());

    if (cipherName != "none") {
        const CipherInfo* cipher = nullptr;
        for (const CipherInfo& c : ciphers) {
            if (cipherName == c.name) {
                cipher = &c;
            }
        }
        if (cipher == nullptr || kdfName != "bcrypt") {
            throw Failure("unsupported key encryption " + cipherName);
        }
        if (passphrase.empty()) {
            throw Failure("the key needs a passphrase");
        }
        Reader options(kdfOptions);
        const Bytes salt = options.string();
        const uint32_t rounds = options.u32();
        // The rounds are paid before the passphrase can be checked: a hostile file may cost a
        // couple of seconds, no more (ssh-keygen writes 16, and 100 for its strong setting).
        if (rounds == 0 || rounds > maxBcryptRounds || section.bytes.size() % cipher->blockSize != 0) {
            throw Failure("invalid key encryption parameters");
        }
        SecretBytes derived(Bytes(cipher->keyLen + 16));
        if (bcryptPbkdf(reinterpret_cast<const uint8_t*>(passphrase.data()), passphrase.size(), salt.data(),
                        salt.size(), derived.bytes.data(), derived.bytes.size(), rounds) != 0) {
            throw Failure("key derivation failed");
        }
        cryptInPlace(*cipher, derived.bytes.data(), derived.bytes.data() + cipher->keyLen, section.bytes, false);
    } else if (kdfName != "none") {
        throw Failure("unsupported key derivation " + kdfName);
    }

    Reader inner(section.bytes);
    const uint32_t check1 = inner.u32();
    const uint32_t check2 = inner.u32();
    if (check1 != check2) {
        throw Failure("wrong passphrase or damaged key");
    }
    const std::string type = inner.text();
    auto key = KeyMaterial::readOpenSshPrivate(type, inner);
    comment = inner.text();
    if (key->publicBlob() != publicBlob) {
        throw Failure("the private key does not match its public key");
    }
    return key;
}

} // namespace quorlen_tessik
