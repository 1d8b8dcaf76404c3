#include "model/client/shared_enums.h"
#include "model/client/strovane_icon.h"
#include "model/client/totp_parameters.h"

#include <gtest/gtest.h>

namespace strovane {
namespace {

TEST(StrovaneIconText, ParsesStylesAndRejectsWhatIsNoIcon) {
    for (const std::optional<QString>& nothing :
         {std::optional<QString>(), std::optional<QString>(QString()), std::optional<QString>(QStringLiteral("   ")),
          std::optional<QString>(QStringLiteral("{}")), std::optional<QString>(QStringLiteral("not an icon")),
          std::optional<QString>(QStringLiteral("[1]")),
          std::optional<QString>(QStringLiteral(R"({"style":"color","color":5})"))})
        EXPECT_FALSE(StrovaneIcon::tryParse(nothing)) << nothing.value_or(QStringLiteral("<none>")).toStdString();

    const std::pair<const char*, StrovaneIconStyle> styles[] = {
        {R"({"style":"initials","color":"#1E90FF"})", StrovaneIconStyle::color},
        {R"({"style":"color"})", StrovaneIconStyle::color},
        {R"({"style":"gradient","gradient":"ocean"})", StrovaneIconStyle::gradient},
        {R"({"style":"image","imageId":"i1"})", StrovaneIconStyle::image},
        {R"({"style":"monogram","monogram":"QP"})", StrovaneIconStyle::logo},
        {R"({"monogram":"QP"})", StrovaneIconStyle::logo},
    };
    for (const auto& [text, style] : styles) {
        const std::optional<StrovaneIcon> icon = StrovaneIcon::tryParse(QString::fromUtf8(text));
        ASSERT_TRUE(icon) << text;
        EXPECT_EQ(icon->style, style) << text;
        EXPECT_EQ(StrovaneIcon::tryParse(icon->encode()), icon) << text;
    }
    EXPECT_EQ(StrovaneIcon::tryParse(QStringLiteral(R"({"monogram":"QP"})"))->monogram, QStringLiteral("QP"));
}

TEST(StrovaneIconText, WritesOnlyPresentKeys) {
    StrovaneIcon icon;
    icon.style = StrovaneIconStyle::color;
    icon.color = QStringLiteral("1E90FF");
    icon.monogram = QString();
    EXPECT_EQ(icon.encode(), QStringLiteral(R"({"color":"1E90FF","style":"color"})"));
    StrovaneIcon::Changes changes;
    changes.style = StrovaneIconStyle::gradient;
    changes.gradient = QStringLiteral("ocean");
    const StrovaneIcon changed = icon.copyWith(changes);
    EXPECT_EQ(changed.color, icon.color);
    EXPECT_EQ(changed.gradient, QStringLiteral("ocean"));
    EXPECT_EQ(strovaneGroupIconKey(QStringLiteral("g1")), QStringLiteral("strovaneIcon.group.g1"));
}

TEST(StrovaneIconColor, ParsesSixHexDigitsElseTheFallback) {
    const QColor dodger = QColor::fromRgb(0x1E, 0x90, 0xFF);
    for (const char* text : {"#1E90FF", "1E90FF", "  1E90FF  ", "1e90ff"})
        EXPECT_EQ(parseStrovaneIconColor(QString::fromUtf8(text)), dodger) << text;
    for (const std::optional<QString>& text :
         {std::optional<QString>(QStringLiteral("#FFF")), std::optional<QString>(QStringLiteral("GHIJKL")),
          std::optional<QString>(QStringLiteral("0x1E90")), std::optional<QString>(QStringLiteral("+1E90F")),
          std::optional<QString>()})
        EXPECT_EQ(parseStrovaneIconColor(text).rgba(), 0xFF3AA3FFu);
}

TEST(StrovaneIconInitials, TakesTwoWordsOrTwoLetters) {
    const std::pair<std::optional<QString>, QString> cases[] = {
        {QStringLiteral("alpha beta gamma"), QStringLiteral("AB")},
        {QStringLiteral("alpha"), QStringLiteral("AL")},
        {QStringLiteral("a"), QStringLiteral("A")},
        {QStringLiteral("   "), QString()},
        {std::nullopt, QString()},
        {QStringLiteral("  alpha \t  beta  "), QStringLiteral("AB")},
    };
    for (const auto& [name, initials] : cases)
        EXPECT_EQ(strovaneNameInitials(name), initials) << name.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(TotpParametersUrl, ReadsOtpauthUrls) {
    const std::optional<TotpParameters> plain =
        TotpParameters::fromUrl(QStringLiteral("otpauth://totp/Example:alice?secret=jbswy3dpehpk3pxp&issuer=Example"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, (TotpParameters{QStringLiteral("Example:alice"), QStringLiteral("JBSWY3DPEHPK3PXP"),
                                      QStringLiteral("Example"), TotpAlgorithm::SHA1, 6, 30}));

    struct Case {
        const char* url;
        std::optional<TotpAlgorithm> algorithm; // none: no parameters
        int digits;
        int period;
        const char* label;
        const char* issuer;
    };
    const Case cases[] = {
        {"otpauth://totp/a?issuer=x", std::nullopt, 0, 0, "", ""},
        {"otpauth://totp/a?secret=&issuer=x", std::nullopt, 0, 0, "", ""},
        {"otpauth://totp/a?secret=JBSW!Y3DP", std::nullopt, 0, 0, "", ""},
        {"not a uri at all %%", std::nullopt, 0, 0, "", ""},
        {"otpauth://totp/a?secret=JBSWY3DP&algorithm=SHA512", TotpAlgorithm::SHA512, 6, 30, "a", "Unknown"},
        {"otpauth://totp/a?secret=JBSWY3DP&algorithm=sha512", TotpAlgorithm::SHA1, 6, 30, "a", "Unknown"},
        {"otpauth://totp/a?secret=JBSWY3DP&algorithm=SHA256&digits=eight&period=60", TotpAlgorithm::SHA256, 6, 60, "a",
         "Unknown"},
        {"otpauth://totp?secret=JBSWY3DP&issuer=My+Bank&digits=8", TotpAlgorithm::SHA1, 8, 30, "Unknown", "My Bank"},
        {"otpauth://totp/My%20Bank:bob?secret=MZXW6%3D%3D%3D", TotpAlgorithm::SHA1, 6, 30, "My Bank:bob", "Unknown"},
        // Padded Base64 that is no Base32 passes too.
        {"otpauth://totp/a?secret=aGk%3D", TotpAlgorithm::SHA1, 6, 30, "a", "Unknown"},
    };
    for (const Case& c : cases) {
        const std::optional<TotpParameters> read = TotpParameters::fromUrl(QString::fromUtf8(c.url));
        ASSERT_EQ(read.has_value(), c.algorithm.has_value()) << c.url;
        if (!read)
            continue;
        EXPECT_EQ(read->algorithm, *c.algorithm) << c.url;
        EXPECT_EQ(read->digits, c.digits) << c.url;
        EXPECT_EQ(read->period, c.period) << c.url;
        EXPECT_EQ(read->label, QString::fromUtf8(c.label)) << c.url;
        EXPECT_EQ(read->issuer, QString::fromUtf8(c.issuer)) << c.url;
    }
}

TEST(TotpParametersUrl, WritesValuesAsTheyAre) {
    const TotpParameters p{QStringLiteral("My Bank:bob"),
                           QStringLiteral("JBSWY3DP"),
                           QStringLiteral("My Bank"),
                           TotpAlgorithm::SHA256,
                           8,
                           60};
    EXPECT_EQ(TotpParameters::urlFromParameters(p),
              QStringLiteral("otpauth://totp/My Bank:bob?secret=JBSWY3DP&issuer=My Bank&algorithm=SHA256&digits=8"
                             "&period=60"));
    EXPECT_TRUE(isValidBase32(QStringLiteral("JBSWY3DPEHPK3PXP")));
    EXPECT_TRUE(isValidBase32(QStringLiteral("MZXW6===")));
    EXPECT_FALSE(isValidBase32(QStringLiteral("MZXW6==")));
    EXPECT_TRUE(isValidBase64Padded(QStringLiteral("aGk=")));
    EXPECT_FALSE(isValidBase64Padded(QStringLiteral("aGk")));
}

TEST(SharedEnumerations, KeepTheirStoredOrderAndTexts) {
    EXPECT_EQ(applicationTypeFromIndex(2), ApplicationType::Cloud);
    EXPECT_EQ(applicationTypeFromIndex(3), ApplicationType::Zorv);
    EXPECT_EQ(applicationTypeFromIndex(4), ApplicationType::Startup);
    EXPECT_FALSE(applicationTypeFromIndex(9));
    EXPECT_FALSE(applicationTypeFromIndex(-1));
    EXPECT_EQ(applicationTypeText(ApplicationType::Cloud), QStringLiteral("ApplicationType.Cloud"));

    EXPECT_TRUE(entrySourceReplaces(EntrySource::Remote, EntrySource::Locale));
    EXPECT_FALSE(entrySourceReplaces(EntrySource::Remote, EntrySource::Remote));
    EXPECT_FALSE(entrySourceReplaces(EntrySource::Locale, EntrySource::Remote));
}

TEST(SafeInitial, TakesTheFirstGraphemeUpperCased) {
    EXPECT_EQ(safeInitial(QStringLiteral("éclair")), QStringLiteral("É"));
    EXPECT_EQ(safeInitial(QString()), QString());
    // "e" with a combining acute accent is one user-perceived character.
    EXPECT_EQ(safeInitial(QStringLiteral("e\u0301te")), QStringLiteral("E\u0301"));
    EXPECT_EQ(safeInitial(QStringLiteral("\U0001F600 smile")), QStringLiteral("\U0001F600"));
}

} // namespace
} // namespace strovane
