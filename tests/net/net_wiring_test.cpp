#include "core/rx/provider_container.h"
#include "net/auth/token_refresh_helper.h"
#include "net/net_wiring.h"
#include "net/providers/http_providers.h"

#include "core/crypto/crypto_log.h"
#include "core/secure_storage/protected_json_file_map_storage.h"
#include "core/secure_storage/secure_storage_backend.h"
#include "core/secure_storage/strovane_secure_storage.h"
#include "core/secure_storage/token_storage_helper.h"
#include "platform/data_protection/data_protector.h"
#include "support/fake_http_server.h"
#include "support/net_fakes.h"
#include "support/temp_home.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace strovane;

TEST(NetWiringTest, SecureTokenStoreKeepsTokenSetsInTheSecureStorage) {
    test::TempHome home;
    setCryptoLogSink([](const QString&) {});
    auto keyFile = std::make_shared<KeyFileKeySource>(home.path() + QStringLiteral("/key"));
    auto protector = std::make_shared<DataProtector>(nullptr, keyFile);
    auto file = std::make_shared<ProtectedJsonFileMapStorage>(home.path() + QStringLiteral("/store"), protector);
    auto storage = std::make_shared<StrovaneSecureStorage>(
        std::make_shared<SecureStorageBackend>(file, std::make_shared<NullLegacySecureStore>()));
    SecureTokenStore store(std::make_shared<TokenStorageHelper>(storage));

    EXPECT_FALSE(test::wait(store.getTokens("7")));
    test::wait(store.saveTokens("7", QJsonObject{{"accessToken", "a"}, {"refreshToken", "r"}}));
    const auto tokens = test::wait(store.getTokens("7"));
    ASSERT_TRUE(tokens);
    EXPECT_EQ(tokens->value("refreshToken").toString(), "r");
    EXPECT_EQ(store.getTokenExpiration(test::makeJwt(1700000000)),
              QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC));
    setCryptoLogSink({});
}

TEST(NetWiringTest, StoredCertificateTrustHandsOutAPendingCertificateOnce) {
    StoredCertificateTrust trust;
    const QSslCertificate certificate = test::SelfSignedCertificate::generate().certificate;
    trust.storePending("zorv.example.com", certificate);
    EXPECT_EQ(trust.consumePending("zorv.example.com"), certificate);
    EXPECT_FALSE(trust.consumePending("zorv.example.com"));
}

TEST(NetWiringTest, ProvidersShareOneTokenStorageInAContainer) {
    rx::ProviderContainer container;
    const auto& storage = container.read(tokenStorageHelperProvider);
    EXPECT_TRUE(storage);
    EXPECT_EQ(container.read(tokenStorageHelperProvider), storage);
    EXPECT_TRUE(container.read(tokenRefreshHelperProvider));
}
