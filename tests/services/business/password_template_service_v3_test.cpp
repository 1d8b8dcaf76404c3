#include "services/business/password_template_service_v3.h"

#include "net/net_fixture.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace strovane::biz {
namespace {

using test::FakeHttpServer;
using test::FakeResponse;
using test::RecordedRequest;
using test::wait;

PasswordTemplate templateFrom(const char* json) {
    return PasswordTemplate::fromJson(QByteArrayView(json));
}

DecryptedEntry entryWith(const QString& id, const QString& parent, const char* connection,
                         const QString& vault = QStringLiteral("v1")) {
    DecryptedEntry e;
    e.id = id;
    EntryMetaData meta;
    meta.parentId = parent;
    e.metadata = meta;
    e.parentVaultId = vault;
    e.connection = cm::Connection::fromJson(QJsonDocument::fromJson(QByteArray(connection)).object());
    return e;
}

TEST(PasswordTemplateServiceV3, ValidatesAgainstTheTemplate) {
    const char* twoSymbols =
        R"({"minPasswordLength":8,"symbolCharUsage":true,"minSymbolCharCount":2,"lowercaseCharUsage":true})";
    const struct {
        const char* name;
        const char* templ;
        QString password;
        bool valid;
    } cases[] = {
        {"one punctuation mark is not two symbols", twoSymbols, QStringLiteral("abcdef1!"), false},
        {"an accented letter counts as a symbol", twoSymbols, QStringLiteral("abcdeé1!"), true},
        {"too short", twoSymbols, QStringLiteral("a!!"), false},
        {"generator mode other than characters accepts anything",
         R"({"passwordGeneratorMode":1,"minPasswordLength":50})", QStringLiteral("x"), true},
        {"a class whose usage is off is ignored", R"({"uppercaseCharUsage":false,"minUppercaseLetterCount":5})",
         QStringLiteral("abc"), true},
        {"uppercase counted", R"({"uppercaseCharUsage":true,"minUppercaseLetterCount":2})", QStringLiteral("aBc"),
         false},
        {"custom characters counted", R"({"customCharUsage":true,"customChars":"#%","minCustomCharCount":2})",
         QStringLiteral("a#b%"), true},
        {"excluded characters are not tested", R"({"excludedChars":"abc","minPasswordLength":3})",
         QStringLiteral("abc"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PasswordTemplateServiceV3::validatePassword(c.password, templateFrom(c.templ)), c.valid) << c.name;
    EXPECT_TRUE(
        PasswordTemplateServiceV3::enforcementMessage(templateFrom(R"({"excludedChars":"abc"})")).contains("abc"));
}

TEST(PasswordTemplateServiceV3, LegacyValidationSettingIsReadAndMigrated) {
    DecryptedEntry e = entryWith("e", "root",
                                 R"({"ConnectionType":1,"Security":{"PasswordComplexityUsageOverride":0,
                                      "PasswordComplexityValidationOverride":3}})");
    EXPECT_EQ(PasswordTemplateServiceV3::effectiveComplexityUsage(e.connection->security()),
              cm::PasswordComplexityUsage::Enabled);
    PasswordTemplateServiceV3::migrateLegacyComplexityOverride(e.connection->security());
    EXPECT_EQ(e.connection->security()->passwordComplexityUsageOverride(), cm::PasswordComplexityUsage::Enabled);
    EXPECT_EQ(e.connection->security()->passwordComplexityValidationOverride(),
              cm::PasswordComplexityValidation::Default);
}

TEST(PasswordTemplateServiceV3, UsageAndTemplateComeFromTheChainAndTheSystem) {
    const QList<DecryptedEntry> cached{entryWith("root", "", R"({"ConnectionType":92})"),
                                       entryWith("F", "root", R"({"ConnectionType":25})")};
    const DecryptedEntry e = entryWith("e", "F", R"({"ConnectionType":1})");
    const QList<PasswordTemplate> templates{templateFrom(R"({"id":"sys","minPasswordLength":12})"),
                                            templateFrom(R"({"id":"t2"})")};
    using U = cm::PasswordComplexityUsage;
    const struct {
        std::optional<qint64> enforcement;
        U usage;
    } cases[] = {{5, U::Enabled}, {4, U::EnabledWarning}, {3, U::None}, {std::nullopt, U::None}};
    for (const auto& c : cases)
        EXPECT_EQ(PasswordTemplateServiceV3::resolveComplexityUsage(e, "F", cached, c.enforcement, "v1"), c.usage);
    const auto root = PasswordTemplateServiceV3::vaultRoot(cached, "v1");
    EXPECT_EQ(PasswordTemplateServiceV3::resolveTemplate(e, root, templates, "sys")->id, "sys");

    // A folder's own usage wins over the system's; the root's selector picks the template.
    const QList<DecryptedEntry> withFolderUsage{
        entryWith("root", "", R"({"ConnectionType":92,"Security":{"PasswordComplexityId":"t2"}})"),
        entryWith("F", "root", R"({"ConnectionType":25,"Security":{"PasswordComplexityUsageOverride":3}})")};
    EXPECT_EQ(PasswordTemplateServiceV3::resolveComplexityUsage(e, "F", withFolderUsage, 3, "v1"), U::EnabledWarning);
    EXPECT_EQ(PasswordTemplateServiceV3::resolveTemplate(e, withFolderUsage[0], templates, "sys")->id, "t2");
    const DecryptedEntry custom = entryWith(
        "e", "F",
        R"({"ConnectionType":1,"Security":{"PasswordComplexityId":"<<Custom>>","PasswordComplexityCustomMinimumLength":4}})");
    const auto customTemplate = PasswordTemplateServiceV3::resolveTemplate(custom, root, templates, "sys");
    EXPECT_EQ(customTemplate->minPasswordLength, 4);
    EXPECT_FALSE(PasswordTemplateServiceV3::validatePassword("abc", *customTemplate));
    const DecryptedEntry none =
        entryWith("e", "F", R"({"ConnectionType":1,"Security":{"PasswordComplexityId":"<<None>>"}})");
    EXPECT_FALSE(PasswordTemplateServiceV3::resolveTemplate(none, root, templates, "sys").has_value());
    // A parent chain that loops back stops.
    const QList<DecryptedEntry> loop{entryWith("A", "B", R"({"ConnectionType":25})"),
                                     entryWith("B", "A", R"({"ConnectionType":25})")};
    EXPECT_EQ(PasswordTemplateServiceV3::ancestorsOf("A", loop, "v1").size(), 2);
}

class ScriptedScreen : public PasswordCheckScreen {
public:
    bool isMounted() const override { return true; }
    void hideLoader() override { ++hides; }
    void showLoader() override { ++shows; }
    QCoro::Task<void> showMessage(QString titleKey, QString) override {
        dialogs.append(titleKey);
        co_return;
    }
    QCoro::Task<bool> confirm(QString titleKey, QString, QString, QString) override {
        dialogs.append(titleKey);
        co_return confirmAnswer;
    }
    QCoro::Task<std::optional<PwnedChoice>> askPwnedChoice() override {
        dialogs.append(QStringLiteral("pwnedChoice"));
        co_return pwnedAnswer;
    }
    QStringList dialogs;
    int hides = 0;
    int shows = 0;
    bool confirmAnswer = true;
    std::optional<PwnedChoice> pwnedAnswer;
};

class FakeSources : public PasswordCheckSources {
public:
    std::optional<QString> currentDataSourceId() override { return QStringLiteral("c1"); }
    std::optional<QString> currentVaultId() override { return QStringLiteral("v1"); }
    QCoro::Task<std::optional<SystemSettings>> systemSettings() override {
        co_return std::optional<SystemSettings>(settings);
    }
    QList<DecryptedEntry> cachedEntries() override { return cached; }
    QCoro::Task<void> ensureForbiddenRulesLoaded(bool) override { co_return; }
    QList<ForbiddenMatch> forbiddenMatches(const QString& password) override {
        if (password.contains(QStringLiteral("acme")))
            return {{QStringLiteral("acme"), false}};
        return {};
    }
    QCoro::Task<bool> anyBreached(QStringList passwords) override {
        ++lookups;
        co_return passwords.contains(QStringLiteral("password1"));
    }
    std::optional<SystemSettings> settings;
    QList<DecryptedEntry> cached{entryWith("root", "", R"({"ConnectionType":92})")};
    int lookups = 0;
};

class PasswordCheckTest : public test::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        PasswordTemplateServiceV3::resetForTesting();
        apps->clouds = {BusinessApplicationInfo{QStringLiteral("c1"), cloud.baseUrl(), QStringLiteral("h")}};
        apps->selected = SelectedApplicationContextInfo{QStringLiteral("c1"), 2};
        tokens->sets.insert("c1", QJsonObject{{"accessToken", "t1"}});
    }
    bool check(const QString& password, DecryptedEntry* e) {
        return wait(service.checkPasswordTemplateValidation(password, &screen, e, QStringLiteral("root")));
    }
    void setSystem(const char* json) { sources->settings = SystemSettings::fromJson(QByteArrayView(json)); }
    FakeHttpServer cloud;
    std::shared_ptr<FakeSources> sources = std::make_shared<FakeSources>();
    ScriptedScreen screen;
    PasswordTemplateServiceV3 service{sources};
    DecryptedEntry entry = entryWith("e", "root", R"({"ConnectionType":1})");
};

TEST_F(PasswordCheckTest, EmptyPasswordsPassWithoutAnyRequest) {
    EXPECT_TRUE(
        wait(service.checkPasswordsTemplateValidation({std::nullopt, QString()}, &screen, &entry, std::nullopt)));
    EXPECT_EQ(sources->lookups, 0);
    EXPECT_EQ(cloud.count(), 0);
}

TEST_F(PasswordCheckTest, ForbiddenWordsAreRefused) {
    EXPECT_FALSE(check(QStringLiteral("acme-2024"), &entry));
    EXPECT_EQ(screen.dialogs, QStringList{"lblForbiddenPassword"});
}

TEST_F(PasswordCheckTest, SystemTemplateIsEnforcedWithWarningOrError) {
    cloud.route("GET", "/api/password-templates", [](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::json(200, R"([{"id":"sys","minPasswordLength":12}])");
    });
    setSystem(R"({"passwordTemplateEnforcement":4,"passwordTemplateId":"sys"})");
    screen.confirmAnswer = true;
    EXPECT_TRUE(check(QStringLiteral("short"), &entry));
    screen.confirmAnswer = false;
    EXPECT_FALSE(check(QStringLiteral("short"), &entry));
    EXPECT_EQ(screen.dialogs, (QStringList{"lblWarning", "lblWarning"}));
    setSystem(R"({"passwordTemplateEnforcement":5,"passwordTemplateId":"sys"})");
    EXPECT_FALSE(check(QStringLiteral("short"), &entry));
    EXPECT_TRUE(check(QStringLiteral("long enough password"), &entry));
    EXPECT_EQ(screen.dialogs.last(), "lblError");
    setSystem(R"({"passwordTemplateEnforcement":3,"passwordTemplateId":"sys"})");
    EXPECT_TRUE(check(QStringLiteral("short"), &entry));
}

TEST_F(PasswordCheckTest, AFailedTemplateFetchUsesTheLastListOfTheDataSource) {
    cloud.script("GET", "/api/password-templates",
                 {FakeResponse::json(200, R"([{"id":"sys","minPasswordLength":12}])"), FakeResponse::json(500, "")});
    setSystem(R"({"passwordTemplateEnforcement":5,"passwordTemplateId":"sys"})");
    EXPECT_FALSE(check(QStringLiteral("short"), &entry));
    EXPECT_FALSE(check(QStringLiteral("short"), &entry));
    EXPECT_EQ(cloud.count("/api/password-templates"), 2);
    EXPECT_TRUE(wait(service.getPasswordTemplates()).isEmpty());
}

TEST_F(PasswordCheckTest, BreachedPasswords) {
    setSystem(R"({"passwordPwnedUsage":4})");
    EXPECT_FALSE(check(QStringLiteral("password1"), &entry));
    EXPECT_EQ(screen.dialogs, QStringList{"lblPwnedCheck"});
    EXPECT_TRUE(check(QStringLiteral("unbreached"), &entry));

    setSystem(R"({"passwordPwnedUsage":2})");
    screen.dialogs.clear();
    screen.pwnedAnswer = PwnedChoice::changePassword;
    EXPECT_FALSE(check(QStringLiteral("password1"), &entry));
    screen.pwnedAnswer = PwnedChoice::alwaysIgnore;
    EXPECT_TRUE(check(QStringLiteral("password1"), &entry));
    EXPECT_EQ(screen.dialogs, (QStringList{"pwnedChoice", "pwnedChoice"}));
    ASSERT_NE(entry.connection->security(), nullptr);
    EXPECT_EQ(entry.connection->security()->passwordPwnedUsage(), cm::PasswordPwnedUsage::None);
    // Turned off for this entry, the next check does not ask.
    const int lookups = sources->lookups;
    EXPECT_TRUE(check(QStringLiteral("password1"), &entry));
    EXPECT_EQ(sources->lookups, lookups);
}

TEST(PasswordTemplateServiceV3, ComplexityUsageItems) {
    using U = cm::PasswordComplexityUsage;
    const auto values = [](const QList<DropdownValue>& items) {
        QStringList out;
        for (const DropdownValue& item : items)
            out.append(item.value + (item.enabled ? "" : "-"));
        return out;
    };
    const DecryptedEntry root =
        entryWith("root", "", R"({"ConnectionType":92,"Security":{"PasswordComplexityUsageOverride":2}})");
    EXPECT_EQ(values(PasswordTemplateServiceV3::complexityUsageItems(false, 5, root, U::Default)),
              (QStringList{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(values(PasswordTemplateServiceV3::complexityUsageItems(true, 5, root, U::Inherited)),
              (QStringList{"0", "1", "2", "3", "4-"}));
    EXPECT_EQ(values(PasswordTemplateServiceV3::complexityUsageItems(true, 5, root, U::SystemSettings)),
              (QStringList{"0", "1", "2", "3", "5-"}));
}

} // namespace
} // namespace strovane::biz
