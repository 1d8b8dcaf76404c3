#pragma once

#include "../appdb/app_database_fixture.h"

#include "core/crypto/crypto_utils.h"
#include "model/business/generated/all_records.h"
#include "store/objectstore/box.h"
#include "store/objectstore/store.h"
#include "store/objectstore_gen/ob_query_fields.h"
#include "store/service/object_box_service.h"

#include "support/fake_clock.h"

namespace strovane::test {

// The stores' notices with the cache's questions answered by the test.
class CacheNotices : public RecordingNotices {
public:
    bool isOfflineFor(bool, const std::optional<QString>&) override { return offline; }
    QCoro::Task<std::optional<QString>> zorvEncryptionKey() override {
        std::optional<QString> key = zorvKey; // a copy: the coroutine return moves from what it is given
        co_return key;
    }
    QCoro::Task<bool> cloudUserCanAccessOffline() override { co_return canAccessOffline; }
    QCoro::Task<std::optional<qint64>> zorvUserOfflineMode() override { co_return offlineMode; }
    void vaultEntriesLoadedChanged(const QString& vaultId, bool, bool loaded) override {
        loadedChanges.append(vaultId + (loaded ? QStringLiteral(":true") : QStringLiteral(":false")));
    }

    bool offline = false;
    std::optional<QString> zorvKey = QString::fromLatin1(CryptoUtils::generateKey(32).toBase64());
    bool canAccessOffline = true;
    std::optional<qint64> offlineMode = 3;
    QStringList loadedChanges;
};

// One open data-source store "app1", selected in the application database, with a fake clock.
class CacheFixture : public AppDatabaseFixture {
protected:
    void SetUp() override {
        AppDatabaseFixture::SetUp();
        cacheNotices_ = std::make_shared<CacheNotices>();
        notices_ = cacheNotices_;
        StoreNotices::install(cacheNotices_);
        ObjectBoxService::setClockForTesting(&clock_);
        wait(ObjectBoxService::openObjectBoxStore(QStringLiteral("app1")));
        store_ = ObjectBoxService::openStoreOf(QStringLiteral("app1"));
        auto db = wait(appdb::AppDatabase::database());
        (void)db;
        wait(appdb::AppDatabase().setSelectedApplicationContext(QStringLiteral("app1"), QStringLiteral("https://x"),
                                                                QStringLiteral("me"), 2));
    }
    void TearDown() override {
        store_.reset();
        wait(ObjectBoxService::closeAll());
        ObjectBoxService::setClockForTesting(nullptr);
        AppDatabaseFixture::TearDown();
    }

    template <class T> qint64 count() { return store_->box<T>().count(); }
    qint64 nowMs() const { return clock_.now().toMSecsSinceEpoch(); }

    // An entry with the parts the cache needs and one user role.
    static biz::Entry entry(const QString& id, const QString& name = {}, const std::optional<QString>& parent = {}) {
        biz::Entry e;
        e.id = id;
        e.data = QStringLiteral("data of ") + id;
        e.audit = biz::Audit();
        biz::EntryMetaData m;
        m.name = name.isEmpty() ? id : name;
        m.parentId = parent;
        biz::EntryPermissions permissions;
        permissions.users = biz::OrderedMap<biz::EntryPermissionRole>();
        permissions.users->insert(QStringLiteral("u1"), biz::EntryPermissionRole());
        m.permissions = permissions;
        e.metadata = m;
        e.aggregatedUserPermissions = biz::EntryPermission();
        e.aggregatedUserTemporaryPermissions = biz::EntryTemporaryPermission();
        return e;
    }
    static QList<std::optional<biz::Entry>> entries(std::initializer_list<const char*> ids) {
        QList<std::optional<biz::Entry>> out;
        for (const char* id : ids)
            out.append(entry(QString::fromLatin1(id)));
        return out;
    }
    QStringList cachedIds(const QString& vaultId) {
        QStringList ids;
        for (const OBEntry& e : store_->box<OBEntry>().query(OBEntry_::vaultId.equals(vaultId)).build().find())
            ids.append(e.entryId);
        ids.sort();
        return ids;
    }
    // Rows of every box an entry owns, per cached entry of `entry()`: no orphans when these match.
    // `otherAudits`: audit rows of other owners (cached settings, vaults).
    void expectDependentsOf(qint64 entries, qint64 otherAudits = 0) {
        EXPECT_EQ(count<OBEntry>(), entries);
        EXPECT_EQ(count<OBAudit>(), entries + otherAudits);
        EXPECT_EQ(count<OBEntryMetaData>(), entries);
        EXPECT_EQ(count<OBEntryPermissions>(), entries);
        EXPECT_EQ(count<OBEntryPermissionAssignment>(), entries);
        EXPECT_EQ(count<OBEntryPermissionRole>(), entries);
        EXPECT_EQ(count<OBEntryPermission>(), entries);
        EXPECT_EQ(count<OBEntryTemporaryPermission>(), entries);
        EXPECT_EQ(count<OBExpireBool>(), entries * 19);
    }

    FakeClock clock_;
    std::shared_ptr<CacheNotices> cacheNotices_;
    std::shared_ptr<obstore::Store> store_;
};

} // namespace strovane::test
