#include "store/objectstore_gen/ob_entities.h"
#include "store/objectstore_gen/ob_model.h"
#include "store/objectstore_gen/ob_open_store.h"

#include "store/objectstore/box.h"
#include "store/objectstore/flat_table.h"
#include "store/objectstore/store.h"
#include "store/objectstore/store_fixture.h"

#include <QFile>
#include <QFileInfo>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace strovane {
namespace {

using obstore::Store;
using test::StoreFixture;

using ObjectStore = StoreFixture;

TEST_F(ObjectStore, IdsAreAssignedAndNeverReused) {
    auto box = store_->box<OBAudit>();
    OBAudit a;
    OBAudit b;
    EXPECT_EQ(box.put(a), 1);
    EXPECT_EQ(box.put(b), 2);
    EXPECT_EQ(a.id, 1);
    EXPECT_TRUE(box.remove(2));
    OBAudit c;
    EXPECT_EQ(box.put(c), 3);
    // The stored record carries the id it is stored under.
    store_->read([&] {
        const auto record = store_->getRecord(box.entity(), 3);
        ASSERT_TRUE(record);
        EXPECT_EQ(obstore::FlatTable(*record).int64(0), 3);
    });
    EXPECT_EQ(box.count(), 2);
    const auto many = box.getMany({1, 2, 3});
    EXPECT_TRUE(many[0].has_value());
    EXPECT_FALSE(many[1].has_value());
    EXPECT_EQ(many[2]->id, 3);
    const auto all = box.getAll();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].id, 1);
    EXPECT_EQ(all[1].id, 3);
    EXPECT_EQ(box.removeMany({1, 2}), 1);
    EXPECT_EQ(box.removeAll(), 1);
    EXPECT_EQ(box.count(), 0);
}

// Reads in one transaction reuse their position in each entity's data: lookups in any order, of missing ids and
// of two entities in turn, across many pages, each find exactly their own object; a later read sees later writes.
TEST_F(ObjectStore, ReadsInAnyOrderFindTheirObjects) {
    auto audits = store_->box<OBAudit>();
    auto groups = store_->box<OBGroup>();
    std::vector<OBAudit> stored(600);
    for (size_t i = 0; i < stored.size(); ++i)
        stored[i].createdBy = QStringLiteral("user-%1-").arg(i) + QString(200, QLatin1Char('x'));
    audits.putMany(stored);
    OBGroup g;
    g.name = QStringLiteral("g");
    groups.put(g);
    // The group brought a new audit of its own, stored after the others.
    const qint64 last = audits.count();
    ASSERT_GE(last, 600);
    std::vector<qint64> ids;
    for (qint64 id = 650; id >= 1; id -= 7)
        ids.push_back(id);
    for (qint64 id = 2; id <= 650; id += 11)
        ids.push_back(id);
    store_->read([&] {
        for (qint64 id : ids) {
            const auto a = audits.get(id);
            ASSERT_EQ(a.has_value(), id <= last) << id;
            if (id <= 600) {
                EXPECT_TRUE(a->createdBy.value_or(QString()).startsWith(QStringLiteral("user-%1-").arg(id - 1))) << id;
            }
            EXPECT_EQ(groups.get(id).has_value(), id == g.id) << id;
        }
    });
    stored[599].createdBy = QStringLiteral("changed");
    audits.put(stored[599]);
    EXPECT_EQ(audits.get(600)->createdBy, std::optional<QString>(QStringLiteral("changed")));
}

TEST_F(ObjectStore, PutOfAStoredObjectUpdatesIt) {
    auto box = store_->box<OBGlobalRecentEntry>();
    OBGlobalRecentEntry e;
    e.entryId = QStringLiteral("e1");
    box.put(e);
    e.entryName = QStringLiteral("renamed");
    box.put(e);
    EXPECT_EQ(box.count(), 1);
    EXPECT_EQ(box.get(e.id)->entryName, QStringLiteral("renamed"));
}

TEST_F(ObjectStore, UniqueKeyReplacesTheHolderButKeepsItsRelatedRows) {
    auto vaults = store_->box<OBVault>();
    OBVault first;
    first.vaultId = QStringLiteral("V");
    first.name = QStringLiteral("old");
    first.audit.setTarget(OBAudit{});
    vaults.put(first);
    OBVault second;
    second.vaultId = QStringLiteral("V");
    second.name = QStringLiteral("new");
    vaults.put(second);
    EXPECT_EQ(vaults.count(), 1);
    EXPECT_FALSE(vaults.get(first.id).has_value());
    EXPECT_EQ(vaults.get(second.id)->name, QStringLiteral("new"));
    EXPECT_EQ(store_->box<OBAudit>().count(), 1);
    // A key that differs only in case is another key.
    OBVault third;
    third.vaultId = QStringLiteral("v");
    vaults.put(third);
    EXPECT_EQ(vaults.count(), 2);
}

TEST_F(ObjectStore, ToOneTargetsArePutFirstAndLoadLazily) {
    OBVault v;
    v.vaultId = QStringLiteral("V1");
    OBAudit audit;
    audit.createdBy = QStringLiteral("ana");
    v.audit.setTarget(audit);
    OBVaultTransactionState state;
    state.tick = 5;
    v.vaultTransactionStates.setTarget(state);
    store_->box<OBVault>().put(v);

    // The owner got its id before its targets were put; each target id is in the owner's record.
    EXPECT_EQ(v.id, 1);
    EXPECT_EQ(v.audit.targetObject()->id, 1);
    EXPECT_EQ(v.audit.targetId(), 1);
    EXPECT_EQ(v.vaultPermissions.targetId(), 0);

    auto back = store_->box<OBVault>().get(v.id);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->audit.hasTargetObject());
    ASSERT_NE(back->audit.target(), nullptr);
    EXPECT_EQ(back->audit.target()->createdBy, QStringLiteral("ana"));
    EXPECT_EQ(back->vaultTransactionStates.target()->tick, 5);
    EXPECT_EQ(back->vaultPermissions.target(), nullptr);

    // A target that already has an id is not put again with the owner.
    back->audit.target()->createdBy = QStringLiteral("changed");
    store_->box<OBVault>().put(*back);
    EXPECT_EQ(store_->box<OBAudit>().get(1)->createdBy, QStringLiteral("ana"));
    EXPECT_EQ(store_->box<OBAudit>().count(), 1);

    // Within one entity the owner takes its id before its new target does.
    OBPartialConnectionModel node;
    node.connectionId = QStringLiteral("child");
    OBPartialConnectionModel parent;
    parent.connectionId = QStringLiteral("parent");
    node.parent.setTarget(parent);
    node.metaInformationData.setTargetId(0);
    store_->box<OBPartialConnectionModel>().put(node);
    EXPECT_EQ(node.id, 1);
    EXPECT_EQ(node.parent.targetId(), 2);
    EXPECT_EQ(store_->box<OBPartialConnectionModel>().get(1)->parent.target()->connectionId, QStringLiteral("parent"));

    // Setting a target id drops the target object; 0 leaves no target.
    back->audit.setTargetId(0);
    EXPECT_EQ(back->audit.target(), nullptr);
}

TEST_F(ObjectStore, DefaultTargetsArePutWithTheOwnerAndDroppedByTheReader) {
    OBSystemSettings settings;
    settings.systemSettingsId = QStringLiteral("org");
    EXPECT_EQ(settings.offlineSettings.targetObject()->expirationDays, 7);
    EXPECT_TRUE(settings.pamConfigurations.targetObject()->heartbeat.hasTargetObject());
    store_->box<OBSystemSettings>().put(settings);
    EXPECT_EQ(store_->box<OBPamHeartbeat>().count(), 1);
    auto back = store_->box<OBSystemSettings>().get(settings.id);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->offlineSettings.hasTargetObject());
    EXPECT_EQ(back->offlineSettings.target()->expirationDays, 7);
    EXPECT_EQ(back->strovaneSettings.target()->forceClearClipboardDelay, 30);

    // A stored target id of 0 leaves the relation empty even though a new object would have had a target.
    OBUserSecurityEntity security;
    EXPECT_EQ(security.customSecurity.targetObject()->strovaneOfflineMode, 3);
    security.customSecurity.setTargetId(0);
    store_->box<OBUserSecurityEntity>().put(security);
    auto read = store_->box<OBUserSecurityEntity>().get(security.id);
    EXPECT_EQ(read->customSecurity.target(), nullptr);
    EXPECT_EQ(store_->box<OBCustomSecurity>().count(), 0);
}

TEST_F(ObjectStore, StandaloneToManyAddsAndRemovesLinks) {
    OBVaultPermissions set;
    OBVaultPermissionAssignment a;
    a.key = QStringLiteral("user-a");
    OBVaultPermissionRole role;
    role.roleId = QStringLiteral("r");
    a.role.setTarget(role);
    OBVaultPermissionAssignment b;
    b.key = QStringLiteral("user-b");
    set.users.add(a);
    set.users.add(b);
    store_->box<OBVaultPermissions>().put(set);
    EXPECT_EQ(store_->box<OBVaultPermissionAssignment>().count(), 2);

    auto back = store_->box<OBVaultPermissions>().get(set.id);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->users.size(), 2);
    EXPECT_EQ(back->users.at(0).key, QStringLiteral("user-a"));
    EXPECT_EQ(back->users.at(0).role.target()->roleId, std::optional<QString>(QStringLiteral("r")));
    EXPECT_EQ(back->groups.size(), 0);

    back->users.removeAt(0);
    store_->box<OBVaultPermissions>().put(*back);
    auto again = store_->box<OBVaultPermissions>().get(set.id);
    ASSERT_EQ(again->users.size(), 1);
    EXPECT_EQ(again->users.at(0).key, QStringLiteral("user-b"));
    // Unlinking leaves the member itself stored.
    EXPECT_EQ(store_->box<OBVaultPermissionAssignment>().count(), 2);

    // Removing a member removes its links too.
    store_->box<OBVaultPermissionAssignment>().remove(again->users.at(0).id);
    EXPECT_EQ(store_->box<OBVaultPermissions>().get(set.id)->users.size(), 0);
}

TEST_F(ObjectStore, BacklinksSetTheSourceHolderAndLoadThroughIt) {
    OBPartialConnectionModel root;
    root.connectionId = QStringLiteral("root");
    OBPartialConnectionModel child;
    child.connectionId = QStringLiteral("child");
    root.partialConnections.add(child);
    OBConnectionStateInformationDetail detail;
    detail.comment = QStringLiteral("checked out");
    root.connectionStateInformationDetail.add(detail);
    store_->box<OBPartialConnectionModel>().put(root);

    auto back = store_->box<OBPartialConnectionModel>().get(root.id);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->partialConnections.size(), 1);
    EXPECT_EQ(back->partialConnections.at(0).connectionId, QStringLiteral("child"));
    EXPECT_EQ(back->partialConnections.at(0).parent.targetId(), root.id);
    ASSERT_EQ(back->connectionStateInformationDetail.size(), 1);
    EXPECT_EQ(back->connectionStateInformationDetail.at(0).comment, QStringLiteral("checked out"));

    // A removed backlink member loses its target and is put again.
    back->partialConnections.removeAt(0);
    store_->box<OBPartialConnectionModel>().put(*back);
    EXPECT_EQ(store_->box<OBPartialConnectionModel>().get(root.id)->partialConnections.size(), 0);
    EXPECT_EQ(store_->box<OBPartialConnectionModel>().count(), 2);
}

TEST_F(ObjectStore, NestedTransactionsJoinAndRollBackTogether) {
    auto box = store_->box<OBAudit>();
    EXPECT_THROW(store_->write([&] {
        OBAudit a;
        box.put(a); // joins the outer transaction
        store_->write([&] {
            OBAudit b;
            box.put(b);
        });
        throw std::runtime_error("abort");
    }),
                 std::runtime_error);
    EXPECT_EQ(box.count(), 0);
    store_->write([&] {
        OBAudit a;
        box.put(a);
        EXPECT_EQ(box.count(), 1); // reads inside see the pending write
    });
    EXPECT_EQ(box.count(), 1);
    EXPECT_THROW(store_->read([&] {
        OBAudit a;
        box.put(a);
    }),
                 obstore::StoreException);
}

TEST_F(ObjectStore, AsyncTransactionsRunOnTheStoreWorkerInOrder) {
    auto run = [&]() -> QCoro::Task<qint64> {
        co_await store_->runInTransactionAsync([](Store& s) {
            OBAudit a;
            a.createdBy = QStringLiteral("worker");
            s.box<OBAudit>().put(a);
        });
        const qint64 n =
            co_await store_->runInTransactionAsync(std::function<qint64(Store&, QString)>([](Store& s, QString name) {
                                                       OBAudit a;
                                                       a.createdBy = name;
                                                       return s.box<OBAudit>().put(a);
                                                   }),
                                                   QStringLiteral("second"));
        co_await store_->awaitQueueCompletion();
        co_return n;
    };
    EXPECT_EQ(test::await(run()), 2);
    EXPECT_EQ(store_->box<OBAudit>().get(2)->createdBy, QStringLiteral("second"));

    // A failure inside reaches the awaiting caller and writes nothing.
    auto failing = [&]() -> QCoro::Task<void> {
        co_await store_->runInTransactionAsync([](Store& s) {
            OBAudit a;
            s.box<OBAudit>().put(a);
            throw obstore::StoreException(QStringLiteral("boom"));
        });
    };
    EXPECT_THROW(test::await(failing()), obstore::StoreException);
    EXPECT_EQ(store_->box<OBAudit>().count(), 2);
}

TEST_F(ObjectStore, ReopenKeepsContentsAndTheDirectoryIsPrivate) {
    OBVault v;
    v.vaultId = QStringLiteral("kept");
    store_->box<OBVault>().put(v);
    store_->close();
    store_ = test::await(openStore(path(), 1572864));
    EXPECT_EQ(store_->maxDbSizeInKb(), 1572864);
    EXPECT_EQ(store_->box<OBVault>().get(1)->vaultId, QStringLiteral("kept"));
    EXPECT_EQ(QFileInfo(path()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST_F(ObjectStore, ASecondStoreOnAnOpenDirectoryIsRefusedWithItsOwnKind) {
    try {
        test::await(openStore(path()));
        FAIL() << "opened twice";
    } catch (const obstore::StoreException&) {
        FAIL() << "must not look like an object-database error";
    } catch (const obstore::DirectoryInUseError&) {
    }
    // The open store is untouched.
    OBAudit a;
    EXPECT_EQ(store_->box<OBAudit>().put(a), 1);
    // A limit of 0 counts as none.
    auto other = test::await(openStore(path("objectbox_other"), 0));
    EXPECT_EQ(other->maxDbSizeInKb(), Store::kDefaultMaxDbSizeInKb);
}

TEST_F(ObjectStore, AClosedStoreRefusesWork) {
    store_->close();
    EXPECT_THROW(store_->box<OBAudit>().count(), obstore::StoreException);
}

// A model whose ids or uids disagree with the stored schema is refused with the phrases the local stores test for.
TEST_F(ObjectStore, ModelMismatchIsReportedWithItsPhrase) {
    store_->close();
    store_.reset();
    struct Case {
        const char* name;
        std::function<void(std::vector<obstore::EntityDef>&, obstore::ModelInfo&)> change;
        const char* phrase;
    };
    const Case cases[] = {
        {"entity uid", [](auto& e, auto&) { e[0].id.uid += 1; }, "does not match existing UID"},
        {"property uid", [](auto& e, auto&) { e[0].properties[1].id.uid += 1; }, "does not match existing UID"},
        {"property type", [](auto& e, auto&) { e[0].properties[1].type = obstore::PropertyType::Long; },
         "does not match existing UID"},
        {"index uid", [](auto& e, auto&) { e[1].properties[1].index->uid += 1; }, "does not match existing UID"},
        {"last entity", [](auto&, auto& m) { m.lastEntity.id = 54; }, "last entity ID"},
        {"last index", [](auto&, auto& m) { m.lastIndex.id = 200; }, "last index ID"},
        {"last property", [](auto& e, auto&) { e[0].lastProperty.id = 8; }, "last property ID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<obstore::EntityDef> entities = obstore::modelEntities();
        obstore::ModelDefinition model = getObjectBoxModel();
        model.info.entities = &entities;
        c.change(entities, model.info);
        try {
            Store::open(path(), model);
            ADD_FAILURE() << "opened";
        } catch (const obstore::SchemaMismatchException& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.phrase))) << e.what();
        }
    }
    // A model with higher ids is accepted, and the right model still opens afterwards.
    std::vector<obstore::EntityDef> grown = obstore::modelEntities();
    grown[0].lastProperty = {12, 99};
    obstore::ModelDefinition model = getObjectBoxModel();
    model.info.entities = &grown;
    Store::open(path(), model)->close();
}

TEST_F(ObjectStore, ADamagedStoreFileFailsToOpenAndLeavesOtherStoresWorking) {
    const QString damaged = path(QStringLiteral("objectbox_damaged"));
    QDir().mkpath(damaged);
    QFile f(damaged + QStringLiteral("/data.mdb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(64 * 1024, 'x'));
    f.close();
    EXPECT_THROW(test::await(openStore(damaged)), obstore::StoreException);
    // The failed open released the directory: a later attempt is another open, not "in use".
    EXPECT_THROW(test::await(openStore(damaged)), obstore::StoreException);
    OBAudit a;
    EXPECT_EQ(store_->box<OBAudit>().put(a), 1);
}

TEST_F(ObjectStore, DatabaseFullRollsBackAndLeavesTheStoreUsable) {
    auto small = Store::open(path(QStringLiteral("objectbox_small")), getObjectBoxModel(), 512);
    auto entries = small->box<OBEntry>();
    const QString data(4000, QLatin1Char('d'));
    qint64 stored = 0;
    try {
        for (int i = 0; i < 10000; ++i) {
            OBEntry e;
            e.entryId = QString::number(i);
            e.data = data;
            entries.put(e);
            ++stored;
        }
        FAIL() << "never full";
    } catch (const obstore::DbFullException& e) {
        EXPECT_EQ(e.code(), 10101);
        EXPECT_TRUE(e.message().contains(QLatin1String("DbFull")));
        EXPECT_TRUE(e.message().contains(QLatin1String("10101")));
    }
    // The failed put wrote nothing; the earlier ones stay.
    EXPECT_EQ(entries.count(), stored);
    // Removing makes room for new writes.
    std::vector<qint64> ids;
    for (qint64 i = 1; i <= stored / 2; ++i)
        ids.push_back(i);
    EXPECT_EQ(entries.removeMany(ids), stored / 2);
    OBEntry again;
    again.entryId = QStringLiteral("after");
    again.data = data;
    EXPECT_NO_THROW(entries.put(again));
    // Other stores never noticed.
    OBAudit a;
    EXPECT_EQ(store_->box<OBAudit>().put(a), 1);
    small->close();
}

} // namespace
} // namespace strovane
