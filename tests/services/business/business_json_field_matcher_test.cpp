#include "services/business/business_json_field_matcher.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace strovane::biz {
namespace {

QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

SearchOptions only(bool SearchOptions::*flag) {
    SearchOptions options;
    options.*flag = true;
    return options;
}

SearchOptions allButIncludeAll() {
    SearchOptions o;
    o.includeUsername = o.includeUrl = o.includeDescription = o.includeTags = o.includeHost = o.includeFolder =
        o.includeType = o.includeStatusMessage = true;
    return o;
}

struct OptionCase {
    const char* name;
    const char* entry;
    const char* search;
    SearchOptions options;
    bool expected;
};

TEST(BusinessJsonFieldMatcher, MatchesTheSelectedFieldGroups) {
    SearchOptions allAndUser;
    allAndUser.includeAll = allAndUser.includeUsername = true;
    const OptionCase cases[] = {
        {"accents folded on both sides", R"({"Credentials":{"UserName":"Jérôme"}})", "jerome",
         only(&SearchOptions::includeUsername), true},
        {"upper case with accent", R"({"Credentials":{"UserName":"Jérôme"}})", "JÉR",
         only(&SearchOptions::includeUsername), true},
        {"terminal key is spelt Username", R"({"Terminal":{"UserName":"admin"}})", "admin",
         only(&SearchOptions::includeUsername), false},
        {"terminal Username is searched", R"({"Terminal":{"Username":"admin"}})", "adm",
         only(&SearchOptions::includeUsername), true},
        {"top-level host user name", R"({"HostUserName":"root"})", "roo", only(&SearchOptions::includeUsername), true},
        {"empty value never matches", R"({"Description":""})", "", only(&SearchOptions::includeDescription), false},
        {"empty text is in any value", R"({"Description":"x"})", "", only(&SearchOptions::includeDescription), true},
        {"type matches code digits, not names", R"({"ConnectionType":26})", "credential",
         only(&SearchOptions::includeType), false},
        {"type code", R"({"ConnectionType":26})", "26", only(&SearchOptions::includeType), true},
        {"type digit", R"({"ConnectionType":26})", "2", only(&SearchOptions::includeType), true},
        {"folder path part", R"({"Group":"Servers\\Linux"})", "linux", only(&SearchOptions::includeFolder), true},
        {"data entry url", R"({"DataEntry":{"Url":"https://bank.example"}})", "bank", only(&SearchOptions::includeUrl),
         true},
        {"section not a map", R"({"DataEntry":"https://bank.example"})", "bank", only(&SearchOptions::includeUrl),
         false},
        {"keywords through tags option", R"({"MetaInformation":{"Keywords":"prod,db"}})", "db",
         only(&SearchOptions::includeTags), true},
        {"status text", R"({"StatusText":"Broken"})", "brok", only(&SearchOptions::includeStatusMessage), true},
        {"unselected group is not searched", R"({"Host":"server1"})", "server",
         only(&SearchOptions::includeDescription), false},
        {"domain only with include all", R"({"Credentials":{"Domain":"corp.example"}})", "corp.example",
         only(&SearchOptions::includeAll), true},
        {"domain not in the other groups", R"({"Credentials":{"Domain":"corp.example"}})", "corp.example",
         allButIncludeAll(), false},
        {"include all replaces the others", R"({"VNC":{"MsUser":"alice"}})", "alice", allAndUser, false},
        {"vnc user through the user-name group", R"({"VNC":{"MsUser":"alice"}})", "alice",
         only(&SearchOptions::includeUsername), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BusinessJsonFieldMatcher::matchesSearchOptions(json(c.entry), QString::fromUtf8(c.search), c.options),
                  c.expected)
            << c.name;
    }
}

TEST(BusinessJsonFieldMatchAll, ScansTheListedKeysOnly) {
    const struct {
        const char* entry;
        const char* search;
        bool expected;
    } cases[] = {
        {R"({"Name":"Mail server"})", "mail", true},
        {R"({"Web":{"OTPAccount":"alice@example.com"}})", "alice", true},
        {R"({"RDP":{"GatewayHostname":"gw.example"}})", "gw.", true},
        {R"({"DataEntry":{"BankName":"Crédit"}})", "credit", true},
        {R"({"MetaInformation":{"Keywords":"finance"}})", "fin", true},
        // Passwords and case variants of listed keys are not searched.
        {R"({"Credentials":{"Password":"secret"}})", "secret", false},
        {R"({"name":"Mail server"})", "mail", false},
        {R"({"RDP":"not a map","Web":[1]})", "not", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BusinessJsonFieldMatchAll::matches(json(c.entry), QString::fromUtf8(c.search)), c.expected)
            << c.entry;
}

TEST(BusinessJsonFieldMatcher, MatchesTagsAgainstKeywords) {
    const QJsonObject entry = json(R"({"MetaInformation":{"Keywords":"alpha, Production"}})");
    EXPECT_TRUE(BusinessJsonFieldMatcher::matchesTags(entry, {QStringLiteral("pROD")}));
    EXPECT_FALSE(BusinessJsonFieldMatcher::matchesTags(entry, {QStringLiteral("beta")}));
    EXPECT_FALSE(BusinessJsonFieldMatcher::matchesTags(entry, {}));
    EXPECT_FALSE(BusinessJsonFieldMatcher::matchesTags(json(R"({"Name":"x"})"), {QStringLiteral("x")}));
    // A quoted phrase is one keyword; without commas blanks separate keywords.
    const QJsonObject quoted = json(R"({"MetaInformation":{"Keywords":"\"data centre\" rack"}})");
    EXPECT_TRUE(BusinessJsonFieldMatcher::matchesTags(quoted, {QStringLiteral("a c")}));
    EXPECT_EQ(BusinessJsonFieldMatcher::parseKeywordsBusiness(QStringLiteral("\"data centre\" rack 'open")),
              (QStringList{QStringLiteral("data centre"), QStringLiteral("rack"), QStringLiteral("open")}));
    EXPECT_EQ(BusinessJsonFieldMatcher::parseKeywordsBusiness(QStringLiteral(" a , ,b c")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b c")}));
}

} // namespace
} // namespace strovane::biz
