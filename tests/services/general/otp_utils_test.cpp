#include "model/connection/generated/all_records.h"
#include "services/general/otp/otp_entry_settings.h"
#include "services/general/otp/otp_utils.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

using namespace strovane;

namespace {

const QString kSha1 = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
const QString kSha256 = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA====");
const QString kSha512 = QStringLiteral(
    "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNA=");

test::FakeClock clockAt(qint64 seconds) {
    return test::FakeClock(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
}

} // namespace

TEST(OtpUtilsTest, Rfc6238Vectors) {
    struct Case {
        qint64 time;
        const char* sha1;
        const char* sha256;
        const char* sha512;
    };
    const Case cases[] = {
        {59, "94287082", "46119246", "90693936"},         {1111111109, "07081804", "68084774", "25091201"},
        {1111111111, "14050471", "67062674", "99943326"}, {1234567890, "89005924", "91819424", "93441116"},
        {2000000000, "69279037", "90698825", "38618901"}, {20000000000, "65353130", "77737706", "47863826"},
    };
    for (const Case& c : cases) {
        const test::FakeClock clock = clockAt(c.time);
        EXPECT_EQ(OTPUtils::generateTotp({}, kSha1, "SHA1", "8", "30", {}, clock), c.sha1) << c.time;
        EXPECT_EQ(OTPUtils::generateTotp({}, kSha1.toLower(), "sha1", "8", "30", {}, clock), c.sha1) << c.time;
        EXPECT_EQ(OTPUtils::generateTotp({}, kSha256, "sha256", "8", "30", {}, clock), c.sha256) << c.time;
        EXPECT_EQ(OTPUtils::generateTotp({}, kSha512, "SHA512", "8", "30", {}, clock), c.sha512) << c.time;
    }
}

TEST(OtpUtilsTest, ParametersAndBadInput) {
    const test::FakeClock clock = clockAt(59);
    // Digits "abc" read as 6, period "" as 30, an unknown algorithm as SHA1.
    EXPECT_EQ(OTPUtils::generateTotp({}, kSha1, "MD5", "abc", "", {}, clock), "287082");
    EXPECT_EQ(OTPUtils::generateTotp({}, kSha1, {}, {}, {}, {}, clock), "287082");
    const std::optional<QString> nothing;
    EXPECT_EQ(OTPUtils::generateTotp({}, nothing, {}, {}, {}, {}, clock), nothing);
    EXPECT_EQ(OTPUtils::generateTotp({}, "GEZD GNBV", {}, {}, {}, {}, clock), nothing);
    EXPECT_EQ(OTPUtils::generateTotp({}, "GEZ1", {}, {}, {}, {}, clock), nothing);
    EXPECT_EQ(OTPUtils::generateTotp({}, kSha1, {}, {}, "0", {}, clock), nothing);
    EXPECT_EQ(OTPUtils::generateTotp({}, kSha1, {}, {}, "-30", {}, clock), nothing);
    // An empty secret is an empty key: still a code.
    EXPECT_TRUE(OTPUtils::generateTotp({}, "", {}, {}, {}, {}, clock));
}

TEST(OtpUtilsTest, CodesFromUrls) {
    const test::FakeClock clock = clockAt(59);
    struct Case {
        QString url;
        QString code;
    };
    const Case cases[] = {
        {"otpauth://totp/Acme:alice?secret=" + kSha1 + "&issuer=Acme&digits=8&algorithm=SHA1", "94287082"},
        {"otpauth://totp/alice?secret=" + kSha1.toLower(), "287082"},
        {"otpauth://totp/alice?secret=" + kSha512 + "&algorithm=SHA512&digits=8&period=30", "90693936"},
        {"otpauth://totp/alice?issuer=Acme", "000000"},
        {"otpauth://totp/alice?secret=not*base32", "000000"},
        {"otpauth://hotp/alice?secret=" + kSha1, "000000"},
        {"https://example.com/?secret=" + kSha1, "000000"},
        {"%%%", "000000"},
        {"", "000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OTPUtils::generateTotpFromUrl(c.url, clock), c.code) << c.url.toStdString();
}

namespace {

biz::DecryptedEntry otpEntry(const QByteArray& connection) {
    biz::DecryptedEntry e;
    e.connection = cm::Connection::fromJson(QByteArrayView(connection));
    return e;
}

} // namespace

TEST(OtpEntrySettingsTest, WhereTheSettingsLive) {
    const auto bare = otpEntry(R"({"ConnectionType":77})");
    EXPECT_EQ(OTPEntrySettings::getTimeStep(bare), 30);
    EXPECT_EQ(OTPEntrySettings::getDigits(bare), "6");
    EXPECT_EQ(OTPEntrySettings::getAlgorithm(bare), "SHA1");
    EXPECT_EQ(OTPEntrySettings::getKey(bare), std::nullopt);

    // Digits and algorithm: OTP wins, whatever the type; key and period follow the type.
    const auto credential = otpEntry(R"({"ConnectionType":26,
        "Credentials":{"SafeOTPKey":"CK","OTPCodeSize":0,"OTPTimeStep":60,"OTPHashAlgorithm":0,
                       "PasswordList":[{"SafeOTPKey":"RK"}]},
        "OTP":{"CodeSize":1,"HashAlgorithm":2,"SafeKey":"OK","TimeStep":15}})");
    EXPECT_EQ(OTPEntrySettings::getDigits(credential), "8");
    EXPECT_EQ(OTPEntrySettings::getAlgorithm(credential), "SHA512");
    EXPECT_EQ(OTPEntrySettings::getKey(credential), "CK");
    EXPECT_EQ(OTPEntrySettings::getTimeStep(credential), 60);
    // A row without its own period reads 30, not the credential's 60.
    EXPECT_EQ(OTPEntrySettings::getKey(credential, 0), "RK");
    EXPECT_EQ(OTPEntrySettings::getTimeStep(credential, 0), 30);
    EXPECT_EQ(OTPEntrySettings::getKey(credential, 5), std::nullopt);

    const auto web = otpEntry(R"({"ConnectionType":5,"OTP":{"Key":"ABC"}})");
    EXPECT_EQ(OTPEntrySettings::getKey(web), "ABC");

    auto entry = web;
    EXPECT_EQ(OTPEntrySettings::generateOtpCode(&entry, "   "), std::nullopt);
    EXPECT_FALSE(entry.isPasswordPromptViewed);
    EXPECT_TRUE(OTPEntrySettings::generateOtpCode(&entry, kSha1));
    EXPECT_TRUE(entry.isPasswordPromptViewed);
}
