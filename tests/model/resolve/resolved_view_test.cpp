#include "model/connection/generated/account_lifecycle_policy_info.h"
#include "model/connection/generated/ai_connection.h"
#include "model/connection/generated/cmd_connection.h"
#include "model/connection/generated/contact_link_item.h"
#include "model/connection/generated/i_drac_connection.h"
#include "model/connection/generated/mru_connection.h"
#include "model/connection/generated/security_connection.h"
#include "model/connection/generated/ssh_gateway.h"
#include "model/resolve/memory_vault.h"
#include "model/resolve/resolved_view.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <set>

namespace strovane::biz {
namespace {

using fakes::MemoryEntry;
using fakes::MemoryVault;

class ResolvedViewTest : public ::testing::Test {
protected:
    ResolvedViewTest() { entry = &vault.add("e", R"({"ConnectionType":77,"Terminal":{"Host":"srv"}})", "Web"); }

    template <class T> QJsonObject view(const char* sourceJson, const ResolvableEntry* forEntry) {
        const T source = T::fromJson(QByteArrayView(sourceJson));
        const std::unique_ptr<cm::Record> v = resolvedView(&source, T::staticMeta(), forEntry);
        return QJsonDocument::fromJson(v->toJsonText()).object();
    }
    template <class T> QJsonObject view(const char* sourceJson) { return view<T>(sourceJson, entry); }

    MemoryVault vault;
    MemoryEntry* entry = nullptr;
};

// The keys of a view's JSON that hold a value.
std::set<QString> setKeys(const QJsonObject& o) {
    std::set<QString> out;
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!it.value().isNull())
            out.insert(it.key());
    return out;
}

// Every stated view, built from a source whose every text (its own, left out, inherited) holds a
// variable: the carried texts come back resolved, every other field null.
TEST_F(ResolvedViewTest, EveryViewCarriesItsOwnTextsResolved) {
    for (const cm::ResolveTable& table : cm::resolveTables()) {
        const cm::RecordMeta& meta = *table.meta;
        SCOPED_TRACE(meta.name);
        std::unique_ptr<cm::Record> source(meta.create());
        for (quint16 i = 0; i < meta.fieldCount; ++i)
            if (meta.fields[i].type == cm::FieldType::Text)
                source->setTextByMember(QString::fromLatin1(meta.fields[i].member),
                                        QStringLiteral("$NAME$@$HOST$/%1").arg(QLatin1String(meta.fields[i].key)));
        const QJsonObject v = QJsonDocument::fromJson(resolvedView(source.get(), meta, entry)->toJsonText()).object();
        std::set<QString> expected;
        for (quint16 i = 0; i < table.carriedCount; ++i) {
            const cm::FieldMeta& f = meta.fields[table.carried[i]];
            if (f.type == cm::FieldType::Text) {
                expected.insert(QString::fromLatin1(f.key));
                EXPECT_EQ(v.value(QLatin1String(f.key)).toString(),
                          QStringLiteral("Web@srv/%1").arg(QLatin1String(f.key)));
            }
        }
        EXPECT_EQ(setKeys(v), expected);
    }
}

TEST_F(ResolvedViewTest, CarriedTextsFollowTheStatedTables) {
    const auto carriedTexts = [](const cm::RecordMeta& meta) {
        std::set<QString> out;
        const cm::ResolveTable* t = resolveTableOf(meta);
        for (quint16 i = 0; t && i < t->carriedCount; ++i)
            if (meta.fields[t->carried[i]].type == cm::FieldType::Text)
                out.insert(QString::fromLatin1(meta.fields[t->carried[i]].key));
        return out;
    };
    EXPECT_EQ(carriedTexts(cm::AIConnection::staticMeta()),
              (std::set<QString>{"APIKey", "APIVersion", "AssistantID", "CopilotGithubOAuthToken",
                                 "CopilotGithubUsername", "Endpoint", "Model", "ReasoningEffort", "SafeAPIKey",
                                 "SafeCopilotGithubOAuthToken", "SystemPrompt", "Username"}));
    // Only its own text: nothing inherited from the record it derives from.
    EXPECT_EQ(carriedTexts(cm::MRUConnection::staticMeta()), (std::set<QString>{"Url"}));
    EXPECT_EQ(carriedTexts(cm::ContactLinkItem::staticMeta()),
              (std::set<QString>{"ContactLinkCustom", "Description", "Id"}));
    // A web subclass carries its own texts and the ones it declares again, none of the rest of its base.
    EXPECT_EQ(carriedTexts(cm::IDracConnection::staticMeta()),
              (std::set<QString>{"CustomPasswordControlId", "CustomUserNameControlId", "PasswordControlId", "Url",
                                 "UserNameControlId", "SubmitControlId"}));
    const std::set<QString> gateway = carriedTexts(cm::SSHGateway::staticMeta());
    EXPECT_EQ(gateway.size(), 25u);
    EXPECT_FALSE(gateway.count("CredentialConnectionID"));
    EXPECT_FALSE(gateway.count("PrivateKeyConnectionID"));
}

TEST_F(ResolvedViewTest, NestedRecordsAreKeptOnlyWithSomethingCarried) {
    // A record holding only flags and enumerations carries nothing: null in its parent's view.
    QJsonObject v = view<cm::AccountLifecyclePolicyInfo>(
        R"({"PolicyID":"$HOST$","PolicyMode":1,"Policy":{"IsBuiltIn":true,"HeartbeatMode":1}})");
    EXPECT_EQ(v.value("PolicyID").toString(), QStringLiteral("srv"));
    EXPECT_TRUE(v.value("PolicyMode").isNull());
    EXPECT_TRUE(v.value("Policy").isNull());

    // A record whose source holds a carried record is kept, though that record's own view ends null.
    v = view<cm::AccountLifecyclePolicyInfo>(R"({"Policy":{"IsDefault":true,"Heartbeat":{"ScheduleMode":1}}})");
    ASSERT_TRUE(v.value("Policy").isObject());
    EXPECT_EQ(setKeys(v.value("Policy").toObject()), std::set<QString>{});
    EXPECT_TRUE(v.value("PolicyID").isNull());

    v = view<cm::AccountLifecyclePolicyInfo>(
        R"({"Policy":{"Name":"$NAME$ policy","PasswordTemplate":{"TemplateID":"$HOST$","Mode":1}}})");
    const QJsonObject policy = v.value("Policy").toObject();
    EXPECT_EQ(policy.value("Name").toString(), QStringLiteral("Web policy"));
    EXPECT_EQ(policy.value("PasswordTemplate").toObject().value("TemplateID").toString(), QStringLiteral("srv"));
    EXPECT_TRUE(policy.value("PasswordTemplate").toObject().value("Mode").isNull());

    // An empty list keeps its record; an empty text does not.
    v = view<cm::CmdConnection>(R"({"CustomParameters":{"ParametersData":[],"PromptForParametersOnOpen":true}})");
    EXPECT_EQ(v.value("CustomParameters").toObject().value("ParametersData"), QJsonValue(QJsonArray()));
    v = view<cm::CmdConnection>(
        R"({"Host":"","CustomParameters":{"Parameter1Label":"","Parameter1IsMandatory":true}})");
    EXPECT_TRUE(v.value("CustomParameters").isNull());
    EXPECT_TRUE(v.value("Host").isNull());
}

TEST_F(ResolvedViewTest, ListElementsAreReplacedOneForOne) {
    const QJsonObject v = view<cm::AIConnection>(
        R"({"Model":"gpt on $HOST$","Provider":1,"MCPServers":[{"Name":"$NAME$","Enabled":true,)"
        R"("HttpHeaders":[{"Key":"X-Host","Value":"$HOST_WITH_PORT$"},null]},null,{"ReadOnly":true}],"MCPServersList":[]})");
    EXPECT_EQ(v.value("Model").toString(), QStringLiteral("gpt on srv"));
    EXPECT_TRUE(v.value("Provider").isNull());
    EXPECT_EQ(v.value("MCPServersList"), QJsonValue(QJsonArray()));
    const QJsonArray servers = v.value("MCPServers").toArray();
    ASSERT_EQ(servers.size(), 3);
    const QJsonObject first = servers[0].toObject();
    EXPECT_EQ(setKeys(first), (std::set<QString>{"Name", "HttpHeaders"}));
    EXPECT_EQ(first.value("Name").toString(), QStringLiteral("Web"));
    const QJsonArray headers = first.value("HttpHeaders").toArray();
    ASSERT_EQ(headers.size(), 2);
    EXPECT_EQ(headers[0].toObject().value("Value").toString(), QStringLiteral("srv"));
    EXPECT_EQ(headers[0].toObject().value("Key").toString(), QStringLiteral("X-Host"));
    // A null element and an element with nothing carried both become views with every field null.
    ASSERT_TRUE(headers[1].isObject());
    EXPECT_EQ(setKeys(headers[1].toObject()), std::set<QString>{});
    ASSERT_TRUE(servers[1].isObject());
    EXPECT_EQ(setKeys(servers[1].toObject()), std::set<QString>{});
    EXPECT_EQ(setKeys(servers[2].toObject()), std::set<QString>{});
}

TEST_F(ResolvedViewTest, BareViewsAreNullAsRecordsAndEmptyAsElements) {
    // A permission carries nothing: each element becomes a view with every field null, none dropped.
    const QJsonObject v = view<cm::SecurityConnection>(
        R"({"PasswordComplexityId":"$HOST$","Permissions":[{"Right":1,"Roles":["admins"]},null]})");
    EXPECT_EQ(v.value("PasswordComplexityId").toString(), QStringLiteral("srv"));
    const QJsonArray permissions = v.value("Permissions").toArray();
    ASSERT_EQ(permissions.size(), 2);
    for (const QJsonValue& p : permissions) {
        ASSERT_TRUE(p.isObject());
        EXPECT_EQ(setKeys(p.toObject()), std::set<QString>{});
    }
}

TEST_F(ResolvedViewTest, WithoutAnEntryOnlyListsRemain) {
    const QJsonObject v =
        view<cm::AIConnection>(R"({"Model":"$HOST$","MCPServers":[{"Name":"$NAME$","Enabled":true}]})", nullptr);
    EXPECT_TRUE(v.value("Model").isNull());
    const QJsonArray servers = v.value("MCPServers").toArray();
    ASSERT_EQ(servers.size(), 1);
    // The elements stay as the source holds them, variables and flags included.
    EXPECT_EQ(servers[0].toObject().value("Name").toString(), QStringLiteral("$NAME$"));
    EXPECT_EQ(servers[0].toObject().value("Enabled").toBool(), true);

    const QJsonObject policy =
        view<cm::AccountLifecyclePolicyInfo>(R"({"PolicyID":"p","Policy":{"Name":"n"}})", nullptr);
    EXPECT_EQ(setKeys(policy), std::set<QString>{});
}

TEST_F(ResolvedViewTest, NullSourceGivesAnAllNullViewOfTheDeclaredType) {
    const std::unique_ptr<cm::Record> v = resolvedView(nullptr, cm::CmdConnection::staticMeta(), entry);
    EXPECT_EQ(&v->meta(), &cm::CmdConnection::staticMeta());
    EXPECT_EQ(setKeys(QJsonDocument::fromJson(v->toJsonText()).object()), std::set<QString>{});
}

} // namespace
} // namespace strovane::biz
