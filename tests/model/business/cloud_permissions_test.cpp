#include "model/business/generated/entry_permission.h"
#include "model/business/generated/entry_permission_role.h"
#include "model/business/generated/entry_permissions.h"
#include "model/business/generated/entry_temporary_permission.h"
#include "model/business/generated/enums/menu_index.h"
#include "model/business/generated/group.h"
#include "model/business/generated/system_permissions.h"
#include "model/business/generated/vault_permission.h"
#include "model/business/generated/vault_permission_role.h"
#include "model/business/generated/vault_permissions.h"
#include "model/business/generated/vault_role.h"
#include "support/json_keys.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace strovane::biz {
namespace {

QByteArray text(const char* s) {
    return QByteArray(s);
}

using test::keysOf;

TEST(CloudPermissionsTest, EntryPermissionReadsAbsentFlagsAsFalseAndWritesThemBack) {
    const EntryPermission p = EntryPermission::fromJson(text("{}"));
    EXPECT_EQ(keysOf(p.toJsonText()).size(), 19);
    EXPECT_EQ(keysOf(p.toJsonText()).first(), "addEntries");
    EXPECT_EQ(keysOf(p.toJsonText()).last(), "editSessionRecordingConfiguration");
    EXPECT_FALSE(p.toJsonText().contains("true"));
    EXPECT_EQ(p.viewEntries, false);

    EntryPermission sparse;
    sparse.viewEntries = std::nullopt;
    sparse.addEntries = std::nullopt;
    EXPECT_EQ(keysOf(sparse.toJsonText()).size(), 17);

    EXPECT_THROW(EntryPermission::fromJson(text(R"({"viewEntries":"yes"})")), ReadError);
}

TEST(CloudPermissionsTest, MergeWithTemporaryGrants) {
    struct Case {
        const char* grant;
        bool own;
        bool expected;
    };
    const Case cases[] = {
        {R"({"expireInMinutes":1,"value":true})", false, true},
        {R"({"expireInMinutes":0,"value":true})", false, false},
        {R"({"expireInMinutes":null,"value":true})", false, false},
        {R"({"expireInMinutes":-5,"value":true})", false, false},
        {R"({"expireInMinutes":30,"value":null})", false, false},
        {R"({"expireInMinutes":0,"value":false})", true, true},
        {nullptr, false, false},
    };
    for (const Case& c : cases) {
        EntryPermission own;
        own.viewPassword = c.own;
        QByteArray tmp = "{}";
        if (c.grant)
            tmp = QByteArray(R"({"viewPassword":)") + c.grant + "}";
        const auto temporary = EntryTemporaryPermission::fromJson(QByteArrayView(tmp));
        const EntryPermission merged = EntryPermission::mergeTemporaryPermission(own, temporary);
        EXPECT_EQ(merged.viewPassword, c.expected) << tmp.toStdString();
        EXPECT_EQ(merged.flag(EntryPermissionType::ViewPassword), c.expected);
        EXPECT_EQ(merged.viewEntries, false);
    }
}

TEST(CloudPermissionsTest, MergeWithVaultPermissionAndPresets) {
    EntryPermission own;
    own.editEntries = true;
    own.viewEntries = std::nullopt;
    const EntryPermission alone = EntryPermission::mergeVaultPermission(own, std::nullopt);
    EXPECT_EQ(alone.editEntries, true);
    EXPECT_EQ(alone.viewEntries, false);

    VaultPermission vault;
    vault.viewPassword = true;
    vault.manageVault = true; // no entry counterpart
    const EntryPermission merged = EntryPermission::mergeVaultPermission(own, vault);
    EXPECT_EQ(merged.viewPassword, true);
    EXPECT_EQ(merged.editEntries, true);
    EXPECT_EQ(merged.deleteEntries, false);

    EXPECT_FALSE(EntryPermission::admin().toJsonText().contains("false"));
    const EntryPermission reader = EntryPermission::reader();
    EXPECT_TRUE(reader.flag(EntryPermissionType::ViewEntries));
    EXPECT_FALSE(reader.flag(EntryPermissionType::EditSessionRecordingConfiguration));

    const auto role = EntryPermissionRole::fromEntryPermission(QStringLiteral("r1"), reader);
    EXPECT_EQ(role.roleId, "r1");
    EXPECT_EQ(role.viewEntries, true);
    EXPECT_EQ(role.addEntries, false);
    const auto none = EntryPermissionRole::fromEntryPermission(std::nullopt, std::nullopt);
    EXPECT_EQ(none.viewEntries, false);
    const QStringList keys = keysOf(none.toJsonText());
    EXPECT_EQ(keys.size(), 20);
    EXPECT_EQ(keys.last(), "roleId");
    EXPECT_TRUE(none.toJsonText().endsWith(R"("roleId":null})"));

    EXPECT_EQ(cm::text(MenuIndex::vaults), "MenuIndex.vaults");
}

TEST(CloudPermissionsTest, EntryPermissionsMapsAndExpireBool) {
    const auto read = EntryPermissions::fromJson(text("{}"));
    ASSERT_TRUE(read.groups && read.users);
    EXPECT_EQ(read.toJsonText(), R"({"groups":{},"users":{}})");
    EXPECT_EQ(EntryPermissions().toJsonText(), R"({"groups":null,"users":null})");
    EXPECT_EQ(ExpireBool().toJsonText(), R"({"expireInMinutes":null,"value":null})");

    const auto full = EntryPermissions::fromJson(text(R"({"users":{"u2":{"roleId":"a"},"u1":{"viewEntries":true}}})"));
    ASSERT_EQ(full.users->size(), 2);
    EXPECT_EQ(full.users->begin()->first, "u2"); // the service's order is kept
    EXPECT_EQ(full.users->find("u1")->viewEntries, true);
    EXPECT_THROW(EntryPermissions::fromJson(text(R"({"users":{"u1":null}})")), ReadError);
    EXPECT_THROW(EntryPermissions::fromJson(text(R"({"users":[]})")), ReadError);
    try {
        EntryPermissions::fromJson(text(R"({"groups":{"g":{"viewEntries":1}}})"));
        FAIL();
    } catch (const ReadError& e) {
        EXPECT_EQ(e.kind(), ReadError::Kind::Type);
        EXPECT_EQ(e.key(), "groups.viewEntries");
    }
    EXPECT_EQ(EntryPermission::getPermissionDeniedString(7), EntryPermission::getPermissionDeniedString(0));
    EXPECT_NE(EntryPermission::getPermissionDeniedString(1), EntryPermission::getPermissionDeniedString(2));
}

TEST(CloudPermissionsTest, VaultPermissionFlagsRolesAndMerge) {
    const VaultPermission empty = VaultPermission::fromJson(text(R"({"viewVault":null})"));
    const QStringList keys = keysOf(empty.toJsonText());
    EXPECT_EQ(keys.size(), 26);
    EXPECT_EQ(keys.first(), "viewVault");
    EXPECT_EQ(keys.last(), "editSessionRecordingConfiguration");
    EXPECT_EQ(empty, VaultPermission::empty());

    EXPECT_EQ(VaultPermission::merge(VaultPermission::admin(), VaultPermission::empty()), VaultPermission::admin());
    EXPECT_EQ(VaultPermission::merge(VaultPermission::empty(), VaultPermission::empty()), VaultPermission::empty());
    VaultPermission a, b, both;
    a.viewVault = true;
    b.viewEntries = true;
    both.viewVault = both.viewEntries = true;
    EXPECT_EQ(VaultPermission::merge(a, b), both);

    const auto role = VaultPermissionRole::fromJson(text(R"({"roleId":"r","forceCheckin":true})"));
    EXPECT_EQ(role.roleId, "r");
    EXPECT_TRUE(role.forceCheckin);
    EXPECT_FALSE(role.viewVault);
    EXPECT_EQ(keysOf(role.toJsonText()).size(), 27);
    EXPECT_EQ(keysOf(role.toJsonText()).last(), "roleId");

    const auto fromAdmin = VaultPermissionRole::fromVaultPermission(QStringLiteral("x"), VaultPermission::admin());
    EXPECT_FALSE(fromAdmin.forceCheckin);
    EXPECT_FALSE(fromAdmin.approveCheckout);
    EXPECT_TRUE(fromAdmin.viewSensitive);
    EXPECT_EQ(fromAdmin.toJsonText().count("true"), 24);

    const auto table = VaultPermissions::fromJson(text(R"({"users":{"u":null}})"));
    ASSERT_TRUE(table.users);
    EXPECT_FALSE(table.groups);
    EXPECT_EQ(table.users->size(), 1);
    EXPECT_FALSE(*table.users->find("u"));
    EXPECT_EQ(table.toJsonText(), R"({"users":{"u":null},"groups":null})");
    EXPECT_EQ(VaultPermissions::fromJson(text("{}")).toJsonText(), R"({"users":null,"groups":null})");
    EXPECT_THROW(VaultPermissions::fromJson(text(R"({"users":{"u":true}})")), ReadError);
    EXPECT_THROW(VaultPermission::fromJson(text(R"({"viewVault":0})")), ReadError);

    const auto vr = VaultRole::fromJson(text(R"({"name":"Reader","permission":{"viewVault":true}})"));
    EXPECT_TRUE(vr.permission->viewVault);
    EXPECT_EQ(keysOf(vr.toJsonText()), (QStringList{"id", "name", "permission"}));
    EXPECT_THROW(VaultRole::fromJson(text(R"({"id":5})")), ReadError);
}

TEST(CloudPermissionsTest, SystemPermissionsAndTheAdministratorTest) {
    const auto none = SystemPermissions::fromJson(text("{}"));
    EXPECT_FALSE(none.users);
    EXPECT_FALSE(none.groups);
    EXPECT_FALSE(none.userHasAtLeastOneAdminPermission(QStringLiteral("u"), {}));
    EXPECT_FALSE(SystemPermission::fromJson(text(R"({"addVaults":null})")).addVaults);
    EXPECT_THROW(SystemPermissions::fromJson(text(R"({"users":{"u":false}})")), ReadError);

    auto group = [](const char* id, QStringList members) {
        Group g;
        g.id = QString::fromLatin1(id);
        g.userIds = cm::TextList(members.begin(), members.end());
        return std::optional<Group>(g);
    };
    const QList<std::optional<Group>> groups = {std::nullopt, group("g0", {"other"}), group("g1", {"u"}),
                                                group("g2", {"u"})};
    struct Case {
        const char* json;
        bool expected;
        const char* why;
    };
    const Case cases[] = {
        {R"({"users":{"u":{}},"groups":{"g1":{"addVaults":true}}})", false, "own flags alone decide"},
        {R"({"users":{"u":{"releaseLock":true}}})", true, "release lock counts"},
        {R"({"users":{"u":{"manageGlobalImages":true}}})", false, "global images alone do not count"},
        {R"({"groups":{"g1":{"manageGateways":true}}})", true, "first group of the user"},
        {R"({"groups":{"g2":{"manageGateways":true}}})", false, "only the first group counts"},
        {R"({"users":{"x":{"addVaults":true}}})", false, "someone else"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemPermissions::fromJson(QByteArrayView(c.json))
                      .userHasAtLeastOneAdminPermission(QStringLiteral("u"), groups),
                  c.expected)
            << c.why;

    EXPECT_EQ(Group::empty().toJsonText(),
              R"({"name":"","id":"00000000-0000-0000-0000-000000000000","description":"","userIds":[],"audit":null,)"
              R"("isOrganizationMember":false,"isSynchronizedToOrganization":false})");
}

} // namespace
} // namespace strovane::biz
