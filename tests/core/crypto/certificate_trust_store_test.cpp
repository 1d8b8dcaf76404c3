#include "core/crypto/certificate_trust_store.h"
#include "core/crypto/crypto_log.h"
#include "core/prefs/shared_preferences.h"
#include "support/temp_home.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

namespace strovane {
namespace {

QSslCertificate makeCertificate(const char* commonName) {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QSslCertificate certificate(QByteArray(data, int(size)), QSsl::Pem);
    BIO_free(bio);
    X509_free(cert);
    EVP_PKEY_free(key);
    return certificate;
}

class CertificateTrustStoreTest : public ::testing::Test {
protected:
    CertificateTrustStoreTest() {
        setCryptoLogSink([this](const QString& line) { log.append(line); });
        prefs = std::make_unique<SharedPreferences>(home.path() + QStringLiteral("/prefs.json"));
        CertificateTrustStore::initialize(prefs.get());
    }
    ~CertificateTrustStoreTest() override {
        CertificateTrustStore::initialize(nullptr);
        setCryptoLogSink({});
    }
    void restart() {
        prefs = std::make_unique<SharedPreferences>(home.path() + QStringLiteral("/prefs.json"));
        CertificateTrustStore::initialize(prefs.get());
    }

    test::TempHome home;
    QStringList log;
    std::unique_ptr<SharedPreferences> prefs;
};

TEST_F(CertificateTrustStoreTest, ThumbprintFormat) {
    const QString thumbprint = CertificateTrustStore::thumbprintOf(makeCertificate("a"));
    EXPECT_EQ(thumbprint.size(), 59);
    EXPECT_TRUE(QRegularExpression("^([0-9A-F]{2}:){19}[0-9A-F]{2}$").match(thumbprint).hasMatch());
}

TEST_F(CertificateTrustStoreTest, TrustPersistsPerHostAndRemovesCleanly) {
    const QSslCertificate first = makeCertificate("first");
    const QSslCertificate second = makeCertificate("second");
    EXPECT_FALSE(CertificateTrustStore::isTrusted("h", first));
    CertificateTrustStore::trustAndRemember("h", first);
    CertificateTrustStore::trustAndRemember("h", second);
    CertificateTrustStore::trustAndRemember("h", second);
    EXPECT_EQ(CertificateTrustStore::trustedCount(), 2);
    EXPECT_FALSE(CertificateTrustStore::isTrusted("other", first));

    restart();
    EXPECT_TRUE(CertificateTrustStore::isTrusted("h", first));
    EXPECT_TRUE(CertificateTrustStore::isTrusted("h", second));
    EXPECT_EQ(CertificateTrustStore::listTrusted().first().subject, QStringLiteral("CN=first"));
    EXPECT_FALSE(CertificateTrustStore::listTrusted().first().isExpired());

    CertificateTrustStore::remove("h", CertificateTrustStore::thumbprintOf(first));
    EXPECT_EQ(prefs->getString("trusted_cert_h"), CertificateTrustStore::thumbprintOf(second));
    CertificateTrustStore::remove("h", CertificateTrustStore::thumbprintOf(second));
    EXPECT_FALSE(prefs->containsKey("trusted_cert_h"));
    EXPECT_EQ(CertificateTrustStore::trustedCount(), 0);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(CertificateTrustStoreTest, HostKeysWithoutIndexAndBrokenIndex) {
    prefs->setString("trusted_cert_h", "AA:BB,,CC:DD");
    prefs->setString("trusted_cert_index", "{not json");
    restart();
    const auto list = CertificateTrustStore::listTrusted();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.first().host, QStringLiteral("h"));
    EXPECT_EQ(list.first().subject, QString());
    EXPECT_EQ(list.first().notAfter, std::nullopt);
    EXPECT_FALSE(list.first().isExpired());

    prefs->setString("trusted_cert_index", R"([{"host":"h","thumbprint":"AA:BB","notAfter":5}])");
    restart();
    EXPECT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().startsWith("CertificateTrustStore._readIndex - "));
    EXPECT_EQ(CertificateTrustStore::trustedCount(), 2); // rebuilt from the host keys
}

TEST_F(CertificateTrustStoreTest, PendingAndClearAll) {
    const QSslCertificate first = makeCertificate("first");
    const QSslCertificate second = makeCertificate("second");
    CertificateTrustStore::storePending("h", first);
    CertificateTrustStore::storePending("h", second);
    EXPECT_EQ(CertificateTrustStore::consumePending("h"), second);
    EXPECT_EQ(CertificateTrustStore::consumePending("h"), std::nullopt);

    CertificateTrustStore::trustAndRemember("h", first);
    CertificateTrustStore::clearAll();
    EXPECT_FALSE(CertificateTrustStore::isTrusted("h", first));
    EXPECT_FALSE(prefs->containsKey("trusted_cert_h"));
    EXPECT_FALSE(prefs->containsKey("trusted_cert_index"));
}

} // namespace
} // namespace strovane
