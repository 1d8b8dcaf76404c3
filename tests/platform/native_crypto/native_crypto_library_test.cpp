#include "platform/native_crypto/native_crypto_library.h"

#include <gtest/gtest.h>

#include <vector>

namespace strovane {
namespace {

using Bytes = std::vector<uint8_t>;

class NativeCryptoLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        api = NativeCryptoLibrary::get();
        ASSERT_NE(api, nullptr);
    }
    Bytes encrypt(const Bytes& plain, const Bytes& key) {
        Bytes out(size_t(api->encryptSize(uint32_t(plain.size()), 0)));
        const int64_t n =
            api->encrypt(plain.data(), plain.size(), key.data(), key.size(), nullptr, 0, out.data(), out.size(), 0);
        EXPECT_EQ(n, int64_t(out.size()));
        return out;
    }
    int64_t decrypt(const Bytes& cipher, const Bytes& key, size_t outSize) {
        Bytes out(outSize);
        return api->decrypt(cipher.data(), cipher.size(), key.data(), key.size(), nullptr, 0, out.data(), out.size());
    }
    const NativeCryptoApi* api = nullptr;
};

TEST_F(NativeCryptoLibraryTest, SizesAndHeaders) {
    EXPECT_EQ(api->encryptSize(100, 0), 148);
    EXPECT_EQ(api->encryptAsymmetricSize(100, 0), 156);
    EXPECT_EQ(api->generateKeyPairSize(), 40);
    const Bytes cipher = encrypt(Bytes(5, 'x'), Bytes(32, 'k'));
    EXPECT_EQ(Bytes(cipher.begin(), cipher.begin() + 8), (Bytes{0x0D, 0x0C, 2, 0, 1, 0, 1, 0}));

    Bytes priv(40), pub(40);
    ASSERT_EQ(api->generateKeyPair(priv.data(), priv.size(), pub.data(), pub.size()), 0);
    EXPECT_EQ(Bytes(priv.begin(), priv.begin() + 6), (Bytes{0x0D, 0x0C, 1, 0, 1, 0}));
    EXPECT_EQ(Bytes(pub.begin(), pub.begin() + 6), (Bytes{0x0D, 0x0C, 1, 0, 2, 0}));
    Bytes sealed(size_t(api->encryptAsymmetricSize(3, 0)));
    const Bytes plain{1, 2, 3};
    ASSERT_EQ(
        api->encryptAsymmetric(plain.data(), 3, pub.data(), pub.size(), nullptr, 0, sealed.data(), sealed.size(), 0),
        int64_t(sealed.size()));
    EXPECT_EQ(Bytes(sealed.begin(), sealed.begin() + 6), (Bytes{0x0D, 0x0C, 2, 0, 2, 0}));
    Bytes opened(sealed.size() + 1);
    EXPECT_EQ(api->decryptAsymmetric(sealed.data(), sealed.size(), priv.data(), priv.size(), nullptr, 0, opened.data(),
                                     opened.size()),
              3);
    EXPECT_EQ(Bytes(opened.begin(), opened.begin() + 3), plain);
}

TEST_F(NativeCryptoLibraryTest, ResultCodes) {
    const Bytes key(32, 'k');
    const Bytes cipher = encrypt(Bytes(5, 'x'), key);
    Bytes wrongHeader = cipher;
    wrongHeader[2] = 1;
    EXPECT_EQ(decrypt(cipher, key, cipher.size() + 1), 5);
    EXPECT_EQ(decrypt(cipher, Bytes(32, 'z'), cipher.size() + 1), -13);        // wrong key
    EXPECT_EQ(decrypt(wrongHeader, key, cipher.size() + 1), -4);               // not our ciphertext
    EXPECT_EQ(decrypt(Bytes(cipher.begin(), cipher.end() - 20), key, 64), -4); // truncated below the minimum
    EXPECT_EQ(decrypt(cipher, key, 2), -3);                                    // output too small
    EXPECT_EQ(decrypt(cipher, Bytes(), cipher.size() + 1), -21);               // no key

    Bytes priv(40), pub(40);
    api->generateKeyPair(priv.data(), priv.size(), pub.data(), pub.size());
    Bytes out(64);
    const Bytes plain{1};
    EXPECT_EQ(api->encryptAsymmetric(plain.data(), 1, priv.data(), 31, nullptr, 0, out.data(), out.size(), 0), -2);
    EXPECT_EQ(api->decryptAsymmetric(cipher.data(), cipher.size(), pub.data(), pub.size(), nullptr, 0, out.data(),
                                     out.size()),
              -12); // a public key in place of the private one
    EXPECT_EQ(api->generateKeyPair(priv.data(), 39, pub.data(), pub.size()), -3);

    Bytes params(size_t(api->getDefaultArgon2ParametersSize()));
    api->getDefaultArgon2Parameters(params.data(), uint32_t(params.size()));
    Bytes derived(32);
    EXPECT_EQ(api->deriveKeyArgon2(plain.data(), 1, params.data(), params.size() - 1, derived.data(), 32), -6);
    EXPECT_EQ(api->deriveKeyPbkdf2(plain.data(), 1, nullptr, 0, 0, derived.data(), 32), -6);
}

} // namespace
} // namespace strovane
