#include "services/business/permissions_service_v3.h"

#include "support/wait.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace strovane::biz {
namespace {

using T = VaultPermissionTypeV3;

User user(const char* json) {
    return User::fromJson(QByteArrayView(json));
}
Vault vault(const char* json) {
    return Vault::fromJson(QByteArrayView(json));
}
Entry entry(const char* json) {
    return Entry::fromJson(QByteArrayView(json));
}

TEST(PermissionsServiceV3, EntryChecks) {
    const User member = user(R"({"id":"u","vaultId":"own"})");
    const User admin = user(R"({"id":"a","isAdministrator":true})");
    const Vault shared = vault(R"({"id":"s","type":1})");
    const Vault own = vault(R"({"id":"own","type":0})");
    const Entry bare = entry(R"({"id":"e"})");
    const Entry tempActive = entry(
        R"({"id":"e","aggregatedUserPermissions":{"viewPassword":false},
            "aggregatedUserTemporaryPermissions":{"viewPassword":{"value":true,"expireInMinutes":5}}})");
    const Entry tempExpired = entry(
        R"({"id":"e","aggregatedUserPermissions":{"viewPassword":false},
            "aggregatedUserTemporaryPermissions":{"viewPassword":{"value":true,"expireInMinutes":0}}})");
    const Entry tempOnly =
        entry(R"({"id":"e","aggregatedUserTemporaryPermissions":{"viewPassword":{"value":true,"expireInMinutes":5}}})");
    const struct {
        const char* name;
        const User* user;
        const Vault* vault;
        const Entry* entry;
        bool allowed;
    } cases[] = {
        {"administrator without entry permissions", &admin, &shared, &bare, true},
        {"own user vault", &member, &own, &bare, true},
        {"active temporary grant", &member, &shared, &tempActive, true},
        {"expired temporary grant", &member, &shared, &tempExpired, false},
        {"temporary grant without permissions", &member, &shared, &tempOnly, false},
        {"no permissions", &member, &shared, &bare, false},
        {"no user", nullptr, &shared, &bare, false},
        {"no vault", &admin, nullptr, &bare, false},
    };
    for (const auto& c : cases) {
        const EntryPermissionCheck check =
            PermissionsServiceV3::canOnEntry(EntryPermissionType::ViewPassword, c.user, c.vault, c.entry);
        EXPECT_EQ(check.isAllowed(), c.allowed) << c.name;
        EXPECT_FALSE(check.reason.has_value()) << c.name;
    }
}

TEST(PermissionsServiceV3, VaultChecksReadTheTypesFlag) {
    const User member = user(R"({"id":"u","vaultId":"own"})");
    const Vault noPermissions = vault(R"({"id":"s","type":1})");
    for (int t = 0; t <= int(T::EditVPNSSHGatewayConfiguration); ++t)
        EXPECT_FALSE(PermissionsServiceV3::canOnVault(T(t), &member, &noPermissions)) << t;
    const Vault own = vault(R"({"id":"own","type":0})");
    EXPECT_TRUE(PermissionsServiceV3::canOnVault(T::ManageVault, &member, &own));
    const Vault some =
        vault(R"({"id":"s","type":1,"aggregatedUserPermissions":{"clearHistory":true,"viewVault":true}})");
    EXPECT_TRUE(PermissionsServiceV3::canOnVault(T::ClearEntryHistory, &member, &some));
    EXPECT_TRUE(PermissionsServiceV3::canOnVault(T::ViewVault, &member, &some));
    EXPECT_FALSE(PermissionsServiceV3::canOnVault(T::ManageVault, &member, &some));
    EXPECT_FALSE(PermissionsServiceV3::canOnVault(T::ViewVault, nullptr, &some));
}

TEST(PermissionsServiceV3, RolesAndGroupsCombine) {
    VaultRoleMap roles;
    VaultRole editor;
    editor.id = QStringLiteral("editor");
    VaultPermission editorFlags;
    editorFlags.editEntries = true;
    editor.permission = editorFlags;
    roles.insert(QStringLiteral("editor"), editor);

    // Group g1's stored flags say deleteEntries, but its role is defined by the map.
    const Vault v = vault(R"({"id":"v","type":1,"vaultPermissions":{
        "users":{"u":{"viewVault":true}},
        "groups":{"g1":{"roleId":"editor","deleteEntries":true},"g2":{"addEntries":true},"g3":{"manageVault":true}}}})");
    const SystemSettings settings =
        SystemSettings::fromJson(QByteArrayView(R"({"systemVaultPermissions":{"users":{"u":{"viewPassword":true}}}})"));
    const User u = user(R"({"id":"u"})");
    const QList<Group> groups{Group::fromJson(QByteArrayView(R"({"id":"g1","userIds":["u"]})")),
                              Group::fromJson(QByteArrayView(R"({"id":"g2","userIds":["x","u"]})")),
                              Group::fromJson(QByteArrayView(R"({"id":"g3","userIds":["x"]})"))};

    const struct {
        T type;
        bool allowed;
    } cases[] = {{T::ViewVault, true},    {T::EditEntries, true},    {T::AddEntries, true},
                 {T::ViewPassword, true}, {T::DeleteEntries, false}, {T::ManageVault, false}};
    for (const auto& c : cases)
        EXPECT_EQ(PermissionsServiceV3::canUserOrGroupOnVault(c.type, &u, &v, groups, &settings, roles), c.allowed)
            << int(c.type);

    const Group g3 = groups[2];
    EXPECT_TRUE(PermissionsServiceV3::canUserOrGroupOnVault(T::ManageVault, &g3, &v, groups, &settings, roles));
    EXPECT_FALSE(PermissionsServiceV3::userCanOnVault(&u, &v, groups, &settings, roles, false));
    const User admin = user(R"({"id":"a","isAdministrator":true})");
    EXPECT_TRUE(PermissionsServiceV3::userCanOnVault(&admin, &v, groups, &settings, roles, false));
    EXPECT_FALSE(PermissionsServiceV3::userCanOnVault(&admin, &v, groups, &settings, roles, true));
    EXPECT_EQ(PermissionsServiceV3::getVaultPermissionByRole(std::nullopt, roles), VaultPermission::empty());
}

TEST(PermissionsServiceV3, SendingMessages) {
    const struct {
        std::optional<qint64> user;
        qint64 organisation;
        bool allowed;
    } cases[] = {{0, 2, true}, {1, 2, true},  {2, 0, false},           {3, 0, true},
                 {3, 1, true}, {3, 2, false}, {std::nullopt, 0, false}};
    const PermissionsServiceV3 service;
    for (const auto& c : cases) {
        User u;
        u.userSendMessagePermission = c.user;
        SystemSettings s;
        s.userSendMessagePermission = c.organisation;
        EXPECT_EQ(service.canSendMessages(&u, &s), c.allowed) << c.user.value_or(-1) << "/" << c.organisation;
    }
    User u;
    u.userSendMessagePermission = 0;
    EXPECT_FALSE(service.canSendMessages(&u, nullptr));
}

DecryptedEntry sessionEntry(const char* connection) {
    DecryptedEntry e;
    e.id = QStringLiteral("e");
    e.connection = cm::Connection::fromJson(QJsonDocument::fromJson(QByteArray(connection)).object());
    e.aggregatedUserPermissions = EntryPermission::fromJson(QByteArrayView(R"({"executeEntries":true})"));
    return e;
}

TEST(PermissionsServiceV3, WebBasedSessions) {
    const User member = user(R"({"id":"u"})");
    const Vault shared = vault(R"({"id":"s","type":1})");
    const DecryptedEntry gatewayFolder =
        sessionEntry(R"({"ConnectionType":25,"VPN":{"Application":16,"QuorlenGatewayID":"gF"}})");
    QStringList asked;
    bool visible = true;
    WebSessionContext context;
    context.user = &member;
    context.currentVault = &shared;
    context.canViewGateway = [&](QString id) -> QCoro::Task<bool> {
        asked.append(id);
        co_return visible;
    };
    std::optional<DecryptedEntry> folder = gatewayFolder;
    context.inheritedVpnFolder = [&](const DecryptedEntry&) {
        return folder;
    };

    const struct {
        const char* name;
        const char* connection;
        bool allowed;
        std::optional<QString> gateway;
    } cases[] = {
        {"web browser needs nothing", R"({"ConnectionType":5})", true, std::nullopt},
        {"other types never open", R"({"ConnectionType":4,"VPN":{"Application":16,"QuorlenGatewayID":"g1"}})", false,
         std::nullopt},
        {"own gateway", R"({"ConnectionType":1,"VPN":{"Application":16,"QuorlenGatewayID":"g1"}})", true,
         QStringLiteral("g1")},
        {"inherited gateway of the folder", R"({"ConnectionType":77,"VPN":{"Application":19,"QuorlenGatewayID":"g1"}})",
         true, QStringLiteral("gF")},
        {"no gateway", R"({"ConnectionType":1,"VPN":{"Application":0}})", false, std::nullopt},
        {"recording required",
         R"({"ConnectionType":1,"VPN":{"Application":16,"QuorlenGatewayID":"g1"},"Recording":{"Mode":2}})", false,
         QStringLiteral("g1")},
    };
    for (const auto& c : cases) {
        const WebBasedSessionPermissions answer =
            test::wait(PermissionsServiceV3::canOpenWebBasedSession(sessionEntry(c.connection), context));
        EXPECT_EQ(answer.canOpen, c.allowed) << c.name;
        EXPECT_EQ(answer.gatewayId, c.gateway) << c.name;
    }
    EXPECT_EQ(asked, (QStringList{"g1", "gF", "g1"}));

    // An inherited mode whose folder is not found cannot open; a gateway the user may not see neither.
    folder.reset();
    const char* inheritedOnly = R"({"ConnectionType":1,"VPN":{"Application":19,"QuorlenGatewayID":"g1"}})";
    EXPECT_FALSE(
        test::wait(PermissionsServiceV3::canOpenWebBasedSession(sessionEntry(inheritedOnly), context)).canOpen);
    visible = false;
    const auto hidden = test::wait(PermissionsServiceV3::canOpenWebBasedSession(
        sessionEntry(R"({"ConnectionType":1,"VPN":{"Application":16,"QuorlenGatewayID":"g1"}})"), context));
    EXPECT_FALSE(hidden.canOpen);
    EXPECT_EQ(hidden.gatewayId, "g1");
    // Without the right to execute the entry nothing opens.
    visible = true;
    DecryptedEntry noExecute = sessionEntry(R"({"ConnectionType":1,"VPN":{"Application":16,"QuorlenGatewayID":"g1"}})");
    noExecute.aggregatedUserPermissions = EntryPermission::fromJson(QByteArrayView(R"({"executeEntries":false})"));
    EXPECT_FALSE(test::wait(PermissionsServiceV3::canOpenWebBasedSession(noExecute, context)).canOpen);
}

} // namespace
} // namespace strovane::biz
