#include "services/general/entries/social_login_helper.h"

#include <gtest/gtest.h>

using namespace strovane;
using cm::SocialLoginProvider;

namespace {

TEST(SocialLoginHelperTest, ProvidersAreRecognisedByWholeDomainLabels) {
    struct Case {
        const char* address;
        std::optional<SocialLoginProvider> provider;
    };
    const QList<Case> cases = {
        {"accounts.google.com", SocialLoginProvider::Google},
        {"https://www.GOOGLE.co.uk/login", SocialLoginProvider::Google},
        {"google.fr", SocialLoginProvider::Google},
        {"https://login.live.com", SocialLoginProvider::Microsoft},
        {"www.amazon.de", SocialLoginProvider::Amazon},
        {"https://github.com/login", SocialLoginProvider::GitHub},
        {"https://notgithub.com", std::nullopt},
        {"https://mygoogle.com", std::nullopt},
        {"x.com", SocialLoginProvider::Twitter},
        {"https://box.example.org", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SocialLoginHelper::detectProviderFromUrl(QString::fromLatin1(c.address)), c.provider) << c.address;
    EXPECT_EQ(SocialLoginHelper::detectProviderFromUrl(std::nullopt), std::nullopt);
}

TEST(SocialLoginHelperTest, DropdownIconsAndWebsiteSelection) {
    const QList<SocialLoginDropdownItem> items = SocialLoginHelper::getProviderDropdownItems();
    ASSERT_EQ(items.size(), 9);
    EXPECT_EQ(items.first().label, QStringLiteral("Amazon"));
    EXPECT_EQ(SocialLoginHelper::getProviderIcon(SocialLoginProvider::Google),
              (SocialLoginIcon{SocialLoginIcon::Font::brands, 0xF1A0}));
    EXPECT_FALSE(SocialLoginHelper::getProviderIcon(SocialLoginProvider::None));

    auto entry = [](const QString& id, const QByteArray& members) {
        biz::DecryptedEntry e;
        e.id = id;
        e.connection = cm::Connection::fromJson(QByteArrayView("{" + members + "}"));
        return e;
    };
    const QList<biz::DecryptedEntry> entries = {
        entry("web", R"("ConnectionType":5,"Url":"https://github.com")"),
        entry("fallback", R"("ConnectionType":5,"WebBrowserUrl":"facebook.com")"),
        entry("other site", R"("ConnectionType":5,"Url":"https://example.org")"),
        entry("no address", R"("ConnectionType":5)"),
        entry("not a website", R"("ConnectionType":26,"Url":"https://github.com")"),
    };
    QStringList kept;
    for (const biz::DecryptedEntry& e : SocialLoginHelper::filterWebsitesByProvider(entries))
        kept.append(*e.id);
    EXPECT_EQ(kept, (QStringList{"web", "fallback"}));
}

} // namespace
