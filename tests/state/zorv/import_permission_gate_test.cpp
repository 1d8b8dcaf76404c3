#include "state/zorv/import_permission_gate.h"

#include "state/zorv/fake_zorv_state.h"
#include "support/fake_clock.h"
#include "support/net_fakes.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace strovane;
using namespace strovane::zorv;
using strovane::test::wait;

namespace {

// A repository over an in-memory cache: `sync` copies the server's grants in and stamps the sync time.
class FakeRepository : public ZorvAdministrativePermissionsRepository {
public:
    explicit FakeRepository(const Clock* clock) : clock_(clock) {}
    QList<AdministrativePermissionAssignment> cached;
    std::optional<ZorvAdministrativePermissionsMeta> meta;
    QList<AdministrativePermissionAssignment> server;
    bool syncFails = false;
    int syncs = 0;

    ZorvEffectivePermissions read(const QString&) override {
        if (!meta)
            return ZorvEffectivePermissions::neverSynced(clock_);
        return ZorvEffectivePermissions(cached, *meta, clock_);
    }
    QCoro::Task<void> sync(appdb::ZorvApplication) override {
        ++syncs;
        if (syncFails)
            throw std::runtime_error("sync failed");
        cached = server;
        meta = ZorvAdministrativePermissionsMeta{clock_->now(), false};
        co_return;
    }

private:
    const Clock* clock_;
};

AdministrativePermissionAssignment importOn(const QString& vaultId) {
    AdministrativePermissionAssignment a;
    a.permission = ZorvAdministrativePermission::repositoriesContentImport;
    a.scopeType = ZorvAdministrativeRoleAssignmentScopeType::repository;
    a.resourceId = vaultId;
    return a;
}

PublicWebInstanceInfo version(const QString& v) {
    PublicWebInstanceInfo info;
    info.version = v;
    return info;
}

ZorvVault vault(const QString& id, bool isPrivate = false, bool pam = false) {
    ZorvVault v;
    v.id = id;
    v.isPrivate = isPrivate;
    if (pam) {
        v.repositorySettings = std::make_shared<RepositorySettings>();
        v.repositorySettings->vaultType = 2;
    }
    return v;
}

QCoro::Task<void> done() {
    co_return;
}

struct Fixture {
    test::FakeClock clock;
    std::shared_ptr<FakeRepository> repository = std::make_shared<FakeRepository>(&clock);
    test::FakeServerCalls server;
    int opened = 0;
    int synced = 0;

    ImportPermissionGate resolve() {
        ImportPermissionGateServices services{repository.get(), &server, [this](std::optional<QString>) {
                                                  ++opened;
                                                  return done();
                                              }};
        return wait(ImportPermissionGate::resolve(test::zorvApp(), services, [this] { ++synced; }));
    }
};

} // namespace

TEST(ImportPermissionGateTest, BulkImportNeedsAKnownServerOf2026Point3) {
    const struct {
        std::optional<QString> version;
        bool expected;
    } cases[] = {{"2026.3", true},      {"2026.3.0.0", true}, {"2026.10.0.0", true}, {"2027", true},
                 {"2026.2.9.9", false}, {"", false},          {std::nullopt, false}};
    for (const auto& c : cases)
        EXPECT_EQ(ImportPermissionGate::supportsBulkImport(c.version), c.expected)
            << c.version.value_or("none").toStdString();
}

TEST(ImportPermissionGateTest, OlderServersAreNotCheckedAndOnlyPamVaultsRefused) {
    Fixture f;
    f.server.publicInfo = version(QStringLiteral("2026.2.0.0"));
    const ImportPermissionGate gate = f.resolve();
    EXPECT_FALSE(gate.checksImportPermission);
    EXPECT_EQ(f.repository->syncs, 0);
    EXPECT_TRUE(gate.allowsVault(vault(QStringLiteral("any"))));
    EXPECT_TRUE(gate.allowsVault(vault(QStringLiteral("mine"), true)));
    EXPECT_FALSE(gate.allowsVault(vault(QStringLiteral("pam"), false, true)));
}

TEST(ImportPermissionGateTest, NeverSyncedPermissionsAreSyncedThenCheckedPerVault) {
    Fixture f;
    f.server.publicInfo = version(QStringLiteral("2026.3.0.0"));
    f.repository->server = {importOn(QStringLiteral("allowed"))};
    const ImportPermissionGate gate = f.resolve();
    EXPECT_TRUE(gate.checksImportPermission);
    EXPECT_EQ(f.repository->syncs, 1);
    EXPECT_EQ(f.opened, 1);
    EXPECT_EQ(f.synced, 1);
    EXPECT_TRUE(gate.allowsVault(vault(QStringLiteral("allowed"))));
    EXPECT_FALSE(gate.allowsVault(vault(QStringLiteral("other"))));
    EXPECT_TRUE(gate.allowsVault(vault(QStringLiteral("mine"), true)));
    EXPECT_FALSE(gate.allowsVault(vault(QStringLiteral("allowed"), false, true)));
    EXPECT_FALSE(gate.allows(std::nullopt));
}

TEST(ImportPermissionGateTest, AFailingSyncFallsBackToNotCheckingWithOneLogLine) {
    Fixture f;
    f.server.publicInfo = version(QStringLiteral("2026.3.0.0"));
    f.repository->syncFails = true;
    test::LogCapture log;
    const ImportPermissionGate gate = f.resolve();
    EXPECT_FALSE(gate.checksImportPermission);
    EXPECT_EQ(log.count("ImportPermissionGate: add-only fallback for app1: sync failed"), 1);
    EXPECT_EQ(f.synced, 0);
    EXPECT_TRUE(gate.allowsVault(vault(QStringLiteral("other"))));
}

TEST(ImportPermissionGateTest, AlreadySyncedPermissionsAreUsedWithoutASync) {
    Fixture f;
    f.server.publicInfo = version(QStringLiteral("2026.3.1.0"));
    f.repository->meta = ZorvAdministrativePermissionsMeta{f.clock.now(), false};
    f.repository->cached = {importOn(QStringLiteral("v"))};
    const ImportPermissionGate gate = f.resolve();
    EXPECT_TRUE(gate.checksImportPermission);
    EXPECT_EQ(f.repository->syncs, 0);
    EXPECT_TRUE(gate.allows(QStringLiteral("v")));
}
