// Which password policy applies along an entry's folders, and whether a password meets a template or a
// complexity rule.

#include "services/zorv/zorv_admin_fixture.h"
#include "services/zorv/zorv_password_policy_service.h"

namespace strovane::test {
namespace {

using cm::PasswordComplexityUsage;
using namespace zorv;

// An element of the chain: its type (entry, folder or root), folder path and security payload.
biz::DecryptedEntry element(const QString& id, int type, const QString& group, const QByteArray& security) {
    biz::DecryptedEntry e;
    e.id = id;
    e.connection = cm::Connection::fromJson(QByteArrayView(
        "{\"ConnectionType\":" + QByteArray::number(type) +
        ",\"Group\":" + QJsonDocument(QJsonArray{group}).toJson(QJsonDocument::Compact).mid(1).chopped(1) +
        ",\"Security\":" + security + "}"));
    return e;
}

PasswordConfiguration templateWith(const QString& id, std::function<void(PasswordConfiguration&)> shape = {}) {
    PasswordConfiguration t;
    t.id = id;
    t.mode = biz::PasswordGeneratorMode::SpecifiedSettings;
    t.length = 4;
    t.includeLowerCase = t.includeUpperCase = t.includeDigits = t.includeSpecialChar = false;
    if (shape) {
        shape(t);
    }
    return t;
}

DataSourceSettings settingsWith(std::optional<PasswordComplexityUsage> usage, const QString& defaultTemplate) {
    DataSourceSettings s;
    s.passwordComplexityUsage = usage;
    s.defaultPasswordTemplate = defaultTemplate;
    return s;
}

TEST(ZorvPasswordPolicy, TheInheritanceChainDecidesUsageAndRule) {
    const QByteArray inherit = "{}";
    struct Case {
        const char* name;
        QByteArray entry, folder, root;
        DataSourceSettings settings;
        PasswordComplexityUsage usage;
        QString templateId; // "" none, "<<Custom>>" a complexity rule
        bool templateMissing;
    };
    const DataSourceSettings plain = settingsWith(PasswordComplexityUsage::Default, "strong");
    const Case cases[] = {
        {"everything default", inherit, inherit, inherit, plain, PasswordComplexityUsage::None, "", false},
        {"entry warns, folder names a template", R"({"PasswordComplexityUsageOverride":3})",
         R"({"PasswordComplexityId":"strong"})", inherit, plain, PasswordComplexityUsage::EnabledWarning, "strong",
         false},
        {"entry names None under an enforcing folder", R"({"PasswordComplexityId":"<<None>>"})",
         R"({"PasswordComplexityUsageOverride":2})", inherit, plain, PasswordComplexityUsage::None, "", false},
        {"required validation with a custom rule",
         R"({"PasswordComplexityValidationOverride":3,"PasswordComplexityId":"<<Custom>>","PasswordComplexityCustomMinimumLength":12})",
         inherit, inherit, plain, PasswordComplexityUsage::Enabled, "<<Custom>>", false},
        {"enforced but nothing names a template and no default", inherit, R"({"PasswordComplexityUsageOverride":2})",
         inherit, settingsWith(PasswordComplexityUsage::Default, ""), PasswordComplexityUsage::None, "", false},
        {"enforced, data source default template", inherit, R"({"PasswordComplexityUsageOverride":2})", inherit, plain,
         PasswordComplexityUsage::Enabled, "strong", false},
        {"system settings usage follows the data source", R"({"PasswordComplexityUsageOverride":5})", inherit, inherit,
         settingsWith(PasswordComplexityUsage::EnabledWarning, "strong"), PasswordComplexityUsage::EnabledWarning,
         "strong", false},
        {"data source enforces when the chain is silent", inherit, inherit, inherit,
         settingsWith(PasswordComplexityUsage::Enabled, "strong"), PasswordComplexityUsage::Enabled, "strong", false},
        {"root stops the walk: an inherited data source usage is no check", inherit, inherit, inherit,
         settingsWith(PasswordComplexityUsage::Inherited, "strong"), PasswordComplexityUsage::None, "", false},
        {"a template the server does not have",
         R"({"PasswordComplexityUsageOverride":2,"PasswordComplexityId":"gone"})", inherit, inherit, plain,
         PasswordComplexityUsage::Enabled, "", true},
        {"the root names the template", inherit, R"({"PasswordComplexityUsageOverride":2})",
         R"({"PasswordComplexityId":"strong"})", settingsWith(PasswordComplexityUsage::Default, ""),
         PasswordComplexityUsage::Enabled, "strong", false},
        {"list id takes the data source default",
         R"({"PasswordComplexityId":"<<List>>","PasswordComplexityUsageOverride":2})", inherit, inherit, plain,
         PasswordComplexityUsage::Enabled, "strong", false},
    };
    for (const Case& c : cases) {
        const biz::DecryptedEntry entry = element("e", 1, "Ops\\Web", c.entry);
        const biz::DecryptedEntry folder = element("f", 25, "Ops\\Web", c.folder);
        const biz::DecryptedEntry root = element("r", 92, "", c.root);
        const ZorvPasswordComplexityResolver resolver(c.settings, {templateWith("strong")});
        const ResolvedZorvPasswordPolicy policy =
            resolver.resolve(ZorvPasswordComplexityResolver::buildInheritanceChain({folder}, entry, root));
        EXPECT_EQ(policy.usage, c.usage) << c.name;
        const QString got = policy.passwordTemplate ? policy.passwordTemplate->id
                            : policy.complexity     ? policy.complexity->id
                                                    : QString();
        EXPECT_EQ(got, c.templateId) << c.name;
        EXPECT_EQ(policy.templateMissing, c.templateMissing) << c.name;
        if (policy.complexity) {
            EXPECT_EQ(policy.complexity->minimumLengthCount, 12) << c.name;
        }
    }
}

TEST(ZorvPasswordPolicy, TheChainPutsTheRootLastAndFindsParentsByFolderPath) {
    const biz::DecryptedEntry entry = element("e", 1, "Ops\\Web", "{}");
    const biz::DecryptedEntry web = element("web", 25, "Ops\\Web", "{}");
    const biz::DecryptedEntry ops = element("ops", 25, "Ops", "{}");
    const biz::DecryptedEntry root = element("r", 92, "", "{}");
    const QList<biz::DecryptedEntry> ancestors = ZorvPasswordPolicyService::ancestorsOf(entry, {root, ops, web});
    ASSERT_EQ(ancestors.size(), 2);
    EXPECT_EQ(ancestors[0].id, "web");
    EXPECT_EQ(ancestors[1].id, "ops");
    const ZorvPolicyChain chain = ZorvPasswordComplexityResolver::buildInheritanceChain({web, root, ops}, entry, {});
    ASSERT_EQ(chain.size(), 4);
    EXPECT_EQ(chain.last()->id, "r");
    const ZorvPolicyChain noRoot = ZorvPasswordComplexityResolver::buildInheritanceChain({web}, std::nullopt, {});
    EXPECT_FALSE(noRoot.first());
    EXPECT_FALSE(noRoot.last());

    // Later lists never replace an entry of an earlier one; another vault's entries are left out.
    biz::DecryptedEntry elsewhere = element("x", 1, "", "{}");
    elsewhere.parentVaultId = QStringLiteral("other");
    biz::DecryptedEntry here = element("e", 1, "", "{}");
    here.parentVaultId = QStringLiteral("v");
    biz::DecryptedEntry stale = here;
    stale.parentVaultName = QStringLiteral("stale");
    const QList<biz::DecryptedEntry> merged =
        ZorvPasswordPolicyService::entriesInVault({{here}, {stale, elsewhere}}, "v");
    ASSERT_EQ(merged.size(), 1);
    EXPECT_FALSE(merged[0].parentVaultName);
}

TEST(ZorvPasswordPolicy, TemplateClassesCountCodePoints) {
    struct Case {
        const char* name;
        QString password;
        std::function<void(PasswordConfiguration&)> shape;
        bool passes;
    };
    const Case cases[] = {
        {"hyphen is not special", "abc-",
         [](PasswordConfiguration& t) {
             t.includeSpecialChar = true;
             t.specialCharMin = 1;
         },
         false},
        {"exclamation mark is special", "abc!",
         [](PasswordConfiguration& t) {
             t.includeSpecialChar = true;
             t.specialCharMin = 1;
         },
         true},
        {"bracket is not special", "abc(",
         [](PasswordConfiguration& t) {
             t.includeSpecialChar = true;
             t.specialCharMin = 1;
         },
         false},
        {"bracket counts as bracket", "abc(",
         [](PasswordConfiguration& t) {
             t.includeBrackets = true;
             t.bracketsMin = 1;
         },
         true},
        {"empty custom set has no minimum", "abcd", [](PasswordConfiguration& t) { t.customCharactersMin = 3; }, true},
        {"excluded character fails", "abcd", [](PasswordConfiguration& t) { t.customExcludeCharacters = "zd"; }, false},
        {"a class switched off is not checked", "abcd", [](PasswordConfiguration& t) { t.digitsMin = 3; }, true},
        {"passphrase mode accepts anything", "",
         [](PasswordConfiguration& t) {
             t.mode = biz::PasswordGeneratorMode::Passphrase;
             t.length = 40;
         },
         true},
        {"e acute is high ANSI", QString::fromUtf8("abc\u00e9"),
         [](PasswordConfiguration& t) {
             t.includeHighAnsi = true;
             t.highAnsiMin = 1;
         },
         true},
        {"a macron is only counted in the total", QString::fromUtf8("abc\u0101"),
         [](PasswordConfiguration& t) {
             t.includeHighAnsi = true;
             t.highAnsiMin = 1;
         },
         false},
        {"an emoji counts once in the length", QString::fromUtf8("abc\U0001F600"),
         [](PasswordConfiguration& t) { t.length = 5; }, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(meetsPasswordTemplate(c.password, templateWith("t", c.shape)), c.passes) << c.name;
    }
    PasswordComplexity complexity;
    complexity.minimumLengthCount = 5;
    EXPECT_TRUE(meetsPasswordComplexity(QString::fromUtf8("abc\U0001F600"), complexity));
    complexity.minimumSymbolCount = 2;
    EXPECT_TRUE(meetsPasswordComplexity("ab-(_", complexity));
    EXPECT_FALSE(meetsPasswordComplexity("abc d", complexity));
    EXPECT_FALSE(isZorvSpecialCharacter(U'_'));
    EXPECT_TRUE(isZorvSpecialCharacter(U'~'));
}

// The shell's view of the open vault, for the validation flow.
class OneVaultContext : public ZorvPasswordPolicyContext {
public:
    bool hasWindow() const override { return true; }
    std::optional<DataSourceSettings> settings() const override {
        DataSourceSettings s = settingsWith(PasswordComplexityUsage::Default, "");
        s.passwordConfigurationTemplates =
            QList<PasswordConfiguration>{templateWith("strong", [](PasswordConfiguration& t) { t.length = 12; })};
        return s;
    }
    QList<biz::DecryptedEntry> currentVaultEntries() const override {
        return {element("f", 25, "Ops", R"({"PasswordComplexityId":"strong"})"), element("r", 92, "", "{}")};
    }
};

class ZorvPasswordValidation : public ZorvAdminFixture {
protected:
    void SetUp() override {
        ZorvAdminFixture::SetUp();
        ZorvPasswordPolicyContext::install(std::make_shared<OneVaultContext>());
    }
    void TearDown() override {
        ZorvPasswordPolicyContext::install(nullptr);
        ZorvAdminFixture::TearDown();
    }
    ZorvPasswordPolicyService service;
};

TEST_F(ZorvPasswordValidation, AWarningCanBeAcceptedAndARequiredPolicyRefuses) {
    const biz::DecryptedEntry warns = element("e", 1, "Ops", R"({"PasswordComplexityUsageOverride":3})");
    EXPECT_TRUE(wait(service.validate(QString(), warns)));
    EXPECT_TRUE(notices->dialogs.isEmpty());
    notices->confirm = true;
    EXPECT_TRUE(wait(service.validate(QStringLiteral("short"), warns)));
    ASSERT_EQ(notices->dialogs.size(), 1);
    EXPECT_EQ(notices->dialogs[0].first, "lblWarning");
    EXPECT_EQ(notices->loader, (QStringList{"hide", "show"}));
    notices->confirm = false;
    EXPECT_FALSE(wait(service.validate(QStringLiteral("short"), warns)));

    const biz::DecryptedEntry required = element("e", 1, "Ops", R"({"PasswordComplexityValidationOverride":3})");
    EXPECT_FALSE(wait(service.validate(QStringLiteral("short"), required)));
    EXPECT_EQ(
        notices->dialogs.last(),
        std::pair(QStringLiteral("lblError"), QStringLiteral("ThePasswordDoesNotMeetThePasswordTemplateRequirements")));
    EXPECT_FALSE(notices->hadCancel.last());
    EXPECT_TRUE(wait(service.validate(QStringLiteral("long enough!"), required)));
    EXPECT_FALSE(log.text().contains("long enough!"));

    // Without a window nothing can be resolved: no check.
    ZorvPasswordPolicyContext::install(nullptr);
    EXPECT_TRUE(wait(service.validate(QStringLiteral("short"), required)));
}

} // namespace
} // namespace strovane::test
