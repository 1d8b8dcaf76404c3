#include "state/zorv/zorv_administrative_permissions.h"

#include "core/rx/provider_container.h"
#include "state/zorv/fake_zorv_state.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace strovane;
using namespace strovane::zorv;
using strovane::test::wait;

namespace {
class CountingRepository : public ZorvAdministrativePermissionsRepository {
public:
    std::optional<ZorvAdministrativePermissionsMeta> meta;
    QList<AdministrativePermissionAssignment> rows;
    QList<AdministrativePermissionAssignment> server;
    QStringList reads;
    ZorvEffectivePermissions read(const QString& appId) override {
        reads.append(appId);
        // Only app1's store was ever synchronised.
        return meta && appId == "app1" ? ZorvEffectivePermissions(rows, *meta)
                                       : ZorvEffectivePermissions::neverSynced();
    }
    QCoro::Task<void> sync(appdb::ZorvApplication) override {
        rows = server;
        meta = ZorvAdministrativePermissionsMeta{QDateTime::currentDateTimeUtc(), false};
        co_return;
    }
};

AdministrativePermissionAssignment globalGrant(ZorvAdministrativePermission p) {
    AdministrativePermissionAssignment a;
    a.permission = p;
    return a;
}
} // namespace

TEST(ZorvAdministrativePermissionsTest, BuildsFromTheCacheAndReplacesTheStateAfterSyncAndInvalidate) {
    auto repository = std::make_shared<CountingRepository>();
    ZorvAdministrativePermissionsRepository::install(repository);
    {
        rx::ProviderContainer container;
        auto& holder = container.notifier(zorvAdministrativePermissionsProvider(QStringLiteral("app1")));
        EXPECT_FALSE(holder.state().meta().lastSyncAt.has_value());
        int changes = 0;
        QObject::connect(&holder, &ZorvAdministrativePermissions::changed, [&] { ++changes; });

        repository->server = {globalGrant(ZorvAdministrativePermission::repositoriesAdd)};
        wait(holder.sync(test::zorvApp()));
        EXPECT_TRUE(holder.state().has(ZorvAdministrativePermission::repositoriesAdd));

        repository->rows.clear();
        holder.invalidate();
        EXPECT_FALSE(holder.state().has(ZorvAdministrativePermission::repositoriesAdd));
        EXPECT_EQ(changes, 2);
        EXPECT_EQ(repository->reads, (QStringList{"app1", "app1", "app1"}));

        // Each data source has its own holder.
        EXPECT_FALSE(container.read(zorvAdministrativePermissionsProvider(QString())).meta().lastSyncAt.has_value());
    }
    ZorvAdministrativePermissionsRepository::install(nullptr);
}

TEST(ZorvAdministrativePermissionsTest, WithoutARepositoryEveryDataSourceIsNeverSynced) {
    rx::ProviderContainer container;
    auto& holder = container.notifier(zorvAdministrativePermissionsProvider(QStringLiteral("x")));
    wait(holder.sync(test::zorvApp()));
    EXPECT_FALSE(holder.state().meta().lastSyncAt.has_value());
    EXPECT_FALSE(holder.state().has(ZorvAdministrativePermission::toBeDetermined));
}
