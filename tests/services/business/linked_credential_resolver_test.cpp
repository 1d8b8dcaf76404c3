#include "services/business/linked_credential_resolver.h"

#include "support/wait.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <stdexcept>

namespace strovane::biz {
namespace {

using test::wait;

const QString kVault = QStringLiteral("v1");

DecryptedEntry makeEntry(const QString& id, const QString& parentId, const QByteArray& connectionJson,
                         const std::optional<QString>& vault = kVault) {
    DecryptedEntry e;
    e.id = id;
    EntryMetaData meta;
    meta.parentId = parentId;
    meta.name = id;
    e.metadata = meta;
    e.parentVaultId = vault;
    e.connection = cm::Connection::fromJson(QJsonDocument::fromJson(connectionJson).object());
    return e;
}

DecryptedEntry root(const QString& id = QStringLiteral("root")) {
    return makeEntry(id, QString(), R"({"ConnectionType":92})");
}

DecryptedEntry folder(const QString& id, const QString& parent, const QByteArray& extra = "") {
    return makeEntry(id, parent, R"({"ConnectionType":25)" + extra + "}");
}

Vault vault(const QString& id, qint64 type, qint64 state) {
    Vault v;
    v.id = id;
    v.type = type;
    v.state = state;
    return v;
}

// Entries by (vault, id) and by (vault, name); counts what is read.
class FakeReads : public LinkedCredentialReads {
public:
    QCoro::Task<std::optional<DecryptedEntry>> entry(QString vaultId, QString entryId) override {
        ++entryReads;
        if (failEntries)
            throw std::runtime_error("service unavailable");
        for (const DecryptedEntry& e : remote) {
            if (e.parentVaultId == vaultId && e.id == entryId) {
                DecryptedEntry copy = e;
                copy.parentVaultId.reset();
                co_return copy;
            }
        }
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<DecryptedEntry>> rootEntry(QString vaultId) override {
        ++rootReads;
        for (const DecryptedEntry& e : remote) {
            if (e.parentVaultId == vaultId && e.isRoot())
                co_return e;
        }
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<DecryptedEntry>> entryByName(QString vaultId, QString name) override {
        for (const DecryptedEntry& e : remote) {
            if (e.parentVaultId == vaultId && e.metadata && e.metadata->name == name)
                co_return e;
        }
        co_return std::nullopt;
    }
    QCoro::Task<LinkedCredentialContext> loadContext() override {
        ++contextLoads;
        co_return LinkedCredentialContext(context);
    }

    QList<DecryptedEntry> remote;
    LinkedCredentialContext context;
    bool failEntries = false;
    int entryReads = 0;
    int rootReads = 0;
    int contextLoads = 0;
};

class LinkedCredentialResolverTest : public ::testing::Test {
protected:
    std::optional<DecryptedEntry> resolve(const DecryptedEntry& e, const QList<DecryptedEntry>& entries = {}) {
        return wait(LinkedCredentialResolver::resolveCredential(e, entries, &source, kVault));
    }
    std::shared_ptr<FakeReads> reads = std::make_shared<FakeReads>();
    CloudLinkedCredentialSource source{reads};
};

TEST_F(LinkedCredentialResolverTest, OwnCredentialIdsResolveToTheEntryItself) {
    for (const char* id : {"00000000-0000-0000-0000-000000000000", "0c0c8d0a-ce6d-40e7-84d0-343d488e2dba"}) {
        const DecryptedEntry e =
            makeEntry("e", "root", QByteArray(R"({"ConnectionType":1,"CredentialConnectionID":")") + id + "\"}");
        EXPECT_EQ(resolve(e)->id, "e") << id;
        EXPECT_FALSE(LinkedCredentialResolver::hasLinkedCredential(e)) << id;
    }
    EXPECT_EQ(reads->entryReads, 0);
}

TEST_F(LinkedCredentialResolverTest, SpecialIdsCompareUpperCasedButEntryIdsExactly) {
    const DecryptedEntry parent = folder("F", "root", R"(,"GroupDetails":{"UserName":"ann"})");
    const DecryptedEntry inherits =
        makeEntry("e", "F", R"({"ConnectionType":1,"CredentialConnectionID":"1310cf82-6fab-4b7a-9eea-3e2e451ca2cf"})");
    EXPECT_TRUE(LinkedCredentialResolver::hasLinkedCredential(inherits));
    const DecryptedEntry credential = makeEntry("abc", "root", R"({"ConnectionType":26})");
    EXPECT_EQ(resolve(inherits, {parent, root()})->id, "F");

    const DecryptedEntry linkedLower =
        makeEntry("e2", "root", R"({"ConnectionType":1,"CredentialConnectionID":"abc"})");
    const DecryptedEntry linkedUpper =
        makeEntry("e3", "root", R"({"ConnectionType":1,"CredentialConnectionID":"ABC"})");
    EXPECT_EQ(resolve(linkedLower, {credential})->id, "abc");
    EXPECT_FALSE(resolve(linkedUpper, {credential}).has_value());
}

TEST_F(LinkedCredentialResolverTest, OtherVaultLinksFollowTheVaultsState) {
    const QByteArray link = R"({"ConnectionType":1,"CredentialConnectionID":"c1","CredentialRepositoryID":")";
    reads->remote = {makeEntry("c1", "r", R"({"ConnectionType":26})", QStringLiteral("deleted")),
                     makeEntry("c1", "r", R"({"ConnectionType":26})", QStringLiteral("inactive")),
                     makeEntry("c1", "r", R"({"ConnectionType":26})", QStringLiteral("sharedInactive")),
                     makeEntry("c1", "r", R"({"ConnectionType":1})", QStringLiteral("notCredential"))};
    reads->context.vaults = {vault("deleted", 1, 2), vault("inactive", 0, 1), vault("sharedInactive", 1, 1),
                             vault("notCredential", 1, 0)};
    const struct {
        const char* vault;
        bool found;
    } cases[] = {{"deleted", false},
                 {"inactive", false},
                 {"sharedInactive", true},
                 {"notCredential", false},
                 {"unknown", false}};
    for (const auto& c : cases) {
        const DecryptedEntry e = makeEntry("e", "root", link + c.vault + "\"}");
        const auto found = resolve(e);
        EXPECT_EQ(found.has_value(), c.found) << c.vault;
        if (found) {
            EXPECT_EQ(found->parentVaultId, QString::fromLatin1(c.vault));
        }
    }
    EXPECT_EQ(reads->contextLoads, 1);
    // Without a vault id the same link takes whatever entry has that id.
    const DecryptedEntry sameVault = makeEntry("e", "root", R"({"ConnectionType":1,"CredentialConnectionID":"h"})");
    EXPECT_EQ(resolve(sameVault, {makeEntry("h", "root", R"({"ConnectionType":1})")})->id, "h");
}

TEST_F(LinkedCredentialResolverTest, InheritedCredentialsComeFromTheNearestHolder) {
    const QByteArray inherit =
        R"({"ConnectionType":1,"CredentialConnectionID":"1310CF82-6FAB-4B7A-9EEA-3E2E451CA2CF"})";
    const DecryptedEntry e = makeEntry("e", "F2", inherit);
    const DecryptedEntry domainOnly = folder("F1", "root", R"(,"GroupDetails":{"Domain":"corp"})");
    EXPECT_EQ(resolve(e, {folder("F2", "F1"), domainOnly, root()})->id, "F1");
    // A root is answered even without credentials of its own.
    EXPECT_EQ(resolve(e, {folder("F2", "root"), root()})->id, "root");
    // Nothing found below a missing root: the vault root is fetched.
    reads->remote = {root(QStringLiteral("fetchedRoot"))};
    EXPECT_EQ(resolve(e, {folder("F2", "F3"), folder("F3", "F2")})->id, "fetchedRoot");
    EXPECT_EQ(resolve(makeEntry("e", "F4", inherit), {folder("F4", "F4")})->id, "fetchedRoot");
}

TEST_F(LinkedCredentialResolverTest, DeepInheritanceStopsNestingAndStillReachesTheRoot) {
    const QByteArray inherit = R"(,"CredentialConnectionID":"1310CF82-6FAB-4B7A-9EEA-3E2E451CA2CF")";
    QList<DecryptedEntry> entries{root()};
    QString parent = QStringLiteral("root");
    for (int i = 0; i < 30; ++i) {
        const QString id = QStringLiteral("F%1").arg(i);
        entries.append(folder(id, parent, inherit));
        parent = id;
    }
    const DecryptedEntry e = makeEntry("e", parent, R"({"ConnectionType":1)" + inherit + "}");
    EXPECT_EQ(resolve(e, entries)->id, "root");
}

TEST_F(LinkedCredentialResolverTest, UserVaultSearchNeedsAnAllowedUserVault) {
    AuthenticatedUser user;
    user.id = QStringLiteral("u");
    user.vaultId = QStringLiteral("uv");
    reads->context.vaults = {vault("uv", 0, 0)};
    reads->remote = {makeEntry("c", "r", R"({"ConnectionType":26})", QStringLiteral("uv"))};
    reads->remote.first().metadata->name = QStringLiteral("Mail");
    const DecryptedEntry e = makeEntry(
        "e", "root",
        R"({"ConnectionType":1,"CredentialConnectionID":"88E4BE76-4C5B-4694-AA9C-D53B7E0FE0DC","CredentialPrivateVaultSearchString":"Mail"})");
    const struct {
        qint64 state;
        bool allowSetting;
        bool found;
    } cases[] = {{0, false, false}, {0, true, true}, {1, false, true}, {2, true, false}};
    for (const auto& c : cases) {
        user.userVaultState = c.state;
        SystemSettings settings;
        settings.allowUserVault = c.allowSetting;
        reads->context.user = user;
        reads->context.settings = settings;
        CloudLinkedCredentialSource fresh(reads);
        const auto found = wait(LinkedCredentialResolver::resolveCredential(e, {}, &fresh, kVault));
        EXPECT_EQ(found.has_value(), c.found) << c.state << c.allowSetting;
    }
}

TEST_F(LinkedCredentialResolverTest, AFailedFetchIsLoggedAndCountsAsNotFound) {
    reads->failEntries = true;
    const DecryptedEntry e = makeEntry("e", "root", R"({"ConnectionType":1,"CredentialConnectionID":"x"})");
    EXPECT_FALSE(resolve(e).has_value());
    EXPECT_EQ(reads->entryReads, 1);
}

TEST_F(LinkedCredentialResolverTest, PamEntriesAreNeverAnswered) {
    const DecryptedEntry pam = makeEntry("pam", "root", R"({"ConnectionType":124})");
    EXPECT_FALSE(resolve(pam).has_value());
    const DecryptedEntry linked = makeEntry("e", "root", R"({"ConnectionType":1,"CredentialConnectionID":"pam"})");
    EXPECT_FALSE(resolve(linked, {pam}).has_value());
}

TEST_F(LinkedCredentialResolverTest, OtpSettingsOfACredentialEntryAndItsDefaults) {
    const DecryptedEntry blank = makeEntry("c", "root", R"({"ConnectionType":26,"Credentials":{"SafeOTPKey":"   "}})");
    EXPECT_FALSE(wait(LinkedCredentialResolver::resolveOtp(blank, {}, &source, kVault)).has_value());

    const DecryptedEntry secret = makeEntry("c", "root", R"({"ConnectionType":26,"Credentials":{"SafeOTPKey":" k "}})");
    const auto otp = wait(LinkedCredentialResolver::resolveOtp(secret, {}, &source, kVault));
    ASSERT_TRUE(otp.has_value());
    EXPECT_EQ(otp->algorithm, "SHA1");
    EXPECT_EQ(otp->digits, "6");
    EXPECT_EQ(otp->period, 30);
    EXPECT_EQ(otp->safeKey, " k ");
    EXPECT_EQ(otp->holder.id, "c");
}

TEST_F(LinkedCredentialResolverTest, OtpFollowsItsSourceMode) {
    const DecryptedEntry holder = makeEntry(
        "h", "root",
        R"({"ConnectionType":26,"Credentials":{"SafeOTPKey":"s","OTPHashAlgorithm":2,"OTPCodeSize":1,"OTPTimeStep":60}})");
    const struct {
        const char* otp;
        std::optional<QString> holder;
    } cases[] = {
        // Prompt and current session never answer, even with a secret.
        {R"({"SourceMode":8,"SafeKey":"s"})", std::nullopt},
        {R"({"SourceMode":9,"SafeKey":"s"})", std::nullopt},
        // A linked credential entry gives its own settings.
        {R"({"SourceMode":1,"ConnectionID":"h"})", QStringLiteral("h")},
        // An embedded secret is the entry's own.
        {R"({"SourceMode":2,"SafeKey":"own"})", QStringLiteral("e")},
        // Nothing to follow.
        {R"({"SourceMode":1})", std::nullopt},
    };
    for (const auto& c : cases) {
        const DecryptedEntry e = makeEntry("e", "root", QByteArray(R"({"ConnectionType":1,"OTP":)") + c.otp + "}");
        const auto otp = wait(LinkedCredentialResolver::resolveOtp(e, {holder}, &source, kVault));
        EXPECT_EQ(otp ? std::optional<QString>(otp->holder.id.value_or(QString())) : std::nullopt, c.holder) << c.otp;
        if (otp && otp->holder.id == "h") {
            EXPECT_EQ(otp->algorithm, "SHA512");
            EXPECT_EQ(otp->digits, "8");
            EXPECT_EQ(otp->period, 60);
        }
    }
}

} // namespace
} // namespace strovane::biz
