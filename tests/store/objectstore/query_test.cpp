#include "store/objectstore_gen/ob_entities.h"
#include "store/objectstore_gen/ob_model.h"
#include "store/objectstore_gen/ob_query_fields.h"

#include "store/objectstore/box.h"
#include "store/objectstore/store_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace strovane {
namespace {

using obstore::QueryOrder::Descending;

class ObjectStoreQuery : public test::StoreFixture {
protected:
    // Entries of two vaults; "e2" is a child of "e1" through its metadata.
    void SetUp() override {
        StoreFixture::SetUp();
        struct Row {
            const char* entryId;
            const char* vaultId;
            qint64 created;
            const char* parentId;
        };
        const Row rows[] = {
            {"e1", "v1", 1000, ""}, {"e2", "v1", 2000, "e1"}, {"e3", "v1", 3000, ""},
            {"E1", "v2", 500, ""},  {"e4", "v2", 4000, "e1"},
        };
        for (const auto& r : rows) {
            OBEntry e;
            e.entryId = QString::fromLatin1(r.entryId);
            e.vaultId = QString::fromLatin1(r.vaultId);
            e.offlineCreationDate = QDateTime::fromMSecsSinceEpoch(r.created);
            OBEntryMetaData m;
            m.parentId = QString::fromLatin1(r.parentId);
            e.metadata.setTarget(m);
            store_->box<OBEntry>().put(e);
        }
    }

    std::vector<QString> entryIds(std::vector<OBEntry> entries) {
        std::vector<QString> out;
        for (const auto& e : entries)
            out.push_back(e.entryId);
        return out;
    }
    using Ids = std::vector<QString>;
};

TEST_F(ObjectStoreQuery, Conditions) {
    auto box = store_->box<OBEntry>();
    const auto cutoff = QDateTime::fromMSecsSinceEpoch(2000);
    struct Case {
        const char* name;
        obstore::Condition<OBEntry> condition;
        Ids expected;
    };
    const Case cases[] = {
        {"equals is case-sensitive", OBEntry_::entryId.equals("e1"), {"e1"}},
        {"one of", OBEntry_::entryId.oneOf({"e3", "E1", "nope"}), {"e3", "E1"}},
        {"less than excludes the cut-off itself", OBEntry_::offlineCreationDate.lessThan(cutoff), {"e1", "E1"}},
        {"and", OBEntry_::vaultId.equals("v1") & OBEntry_::offlineCreationDate.lessThan(cutoff), {"e1"}},
        {"link through the metadata",
         OBEntry_::vaultId.equals("v1") & OBEntry_::metadata.link(OBEntryMetaData_::parentId.equals("e1")),
         {"e2"}},
        {"no match", OBEntry_::vaultId.equals("V1"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto query = box.query(c.condition).build();
        EXPECT_EQ(entryIds(query.find()), c.expected);
        EXPECT_EQ(query.count(), qint64(c.expected.size()));
        EXPECT_EQ(query.findIds().size(), c.expected.size());
    }
}

// An entry stored without a creation date counts as created at the epoch: the expiry query finds and removes it.
TEST_F(ObjectStoreQuery, EntryWithoutCreationDateIsExpired) {
    auto box = store_->box<OBEntry>();
    OBEntry undated;
    undated.entryId = QStringLiteral("undated");
    undated.vaultId = QStringLiteral("v1");
    undated.offlineCreationDate = std::nullopt;
    box.put(undated);
    auto expired = box.query(OBEntry_::offlineCreationDate.lessThan(QDateTime::fromMSecsSinceEpoch(900)) &
                             OBEntry_::vaultId.equals("v1"))
                       .build();
    EXPECT_EQ(entryIds(expired.find()), (Ids{"undated"}));
    EXPECT_EQ(expired.remove(), 1);
    // The epoch itself is not before the epoch.
    undated.id = 0;
    box.put(undated);
    EXPECT_EQ(box.query(OBEntry_::offlineCreationDate.lessThan(QDateTime::fromMSecsSinceEpoch(0))).build().count(), 0);
}

TEST_F(ObjectStoreQuery, FindFirstRemoveAndAsync) {
    auto box = store_->box<OBEntry>();
    auto first = box.query(OBEntry_::vaultId.equals("v2")).build().findFirst();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->entryId, QStringLiteral("E1"));
    EXPECT_FALSE(box.query(OBEntry_::entryId.equals("missing")).build().findFirst());

    auto async = box.query(OBEntry_::vaultId.equals("v1")).build();
    EXPECT_EQ(entryIds(test::await(async.findAsync())), (Ids{"e1", "e2", "e3"}));

    EXPECT_EQ(box.query(OBEntry_::vaultId.equals("v1")).build().remove(), 3);
    EXPECT_EQ(box.count(), 2);
    // The unique key of a removed entry is free again.
    OBEntry again;
    again.entryId = QStringLiteral("e1");
    box.put(again);
    EXPECT_EQ(box.count(), 3);
}

TEST(ObjectStoreQueryFields, FieldsReferToTheSharedEntityList) {
    const auto& p = OBEntry_::entryId.property();
    EXPECT_EQ(p.id.id, 2u);
    EXPECT_EQ(p.name, QStringLiteral("entryId"));
    const auto model = getObjectBoxModel();
    EXPECT_EQ(&p, model.info.entityByName(QStringLiteral("OBEntry"))->property(2));
    EXPECT_EQ(OBGlobalRecentEntry_::viewedDate.property().type, obstore::PropertyType::Date);
    EXPECT_EQ(OBVault_::offlineEntriesLoaded.property().id.id, 15u);
    EXPECT_EQ(OBZorvVault_::offlineEntriesLoaded.property().id.id, 22u);
    EXPECT_EQ(OBEntry_::metadata.property().name, QStringLiteral("metadataId"));
}

class GlobalRecentQuery : public test::StoreFixture {};

TEST_F(GlobalRecentQuery, OrderDescendingWithLimit) {
    auto box = store_->box<OBGlobalRecentEntry>();
    for (int i = 0; i < 21; ++i) {
        OBGlobalRecentEntry e;
        e.entryId = QString::number(i);
        e.appId = i % 2 ? QStringLiteral("odd") : QStringLiteral("even");
        // Dates out of id order, so the order comes from the dates.
        e.viewedDate = QDateTime::fromMSecsSinceEpoch((i * 8) % 21 * 1000);
        box.put(e);
    }
    auto newest = box.query().order(OBGlobalRecentEntry_::viewedDate, Descending).build();
    newest.limit(10);
    const auto top = newest.find();
    ASSERT_EQ(top.size(), 10u);
    EXPECT_TRUE(std::is_sorted(top.begin(), top.end(),
                               [](const auto& a, const auto& b) { return a.viewedDate > b.viewedDate; }));
    EXPECT_EQ(top.front().viewedDate.toMSecsSinceEpoch(), 20000);

    // Keep the 20 newest: the one left over is the oldest.
    auto all = box.query().order(OBGlobalRecentEntry_::viewedDate, Descending).build().find();
    std::vector<qint64> extra;
    for (size_t i = 20; i < all.size(); ++i)
        extra.push_back(all[i].id);
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(box.get(extra[0])->viewedDate.toMSecsSinceEpoch(), 0);

    EXPECT_EQ(box.query(OBGlobalRecentEntry_::appId.equals("odd")).build().remove(), 10);
    EXPECT_EQ(box.count(), 11);
    EXPECT_EQ(box.query(OBGlobalRecentEntry_::entryId.equals("4")).build().findFirst()->appId,
              std::optional<QString>(QStringLiteral("even")));
}

TEST_F(GlobalRecentQuery, BooleanConditionCounts) {
    auto box = store_->box<OBVault>();
    for (int i = 0; i < 5; ++i) {
        OBVault v;
        v.vaultId = QString::number(i);
        v.offlineEntriesLoaded = i < 3;
        box.put(v);
    }
    EXPECT_EQ(box.query(OBVault_::offlineEntriesLoaded.isTrue()).build().count(), 3);
}

} // namespace
} // namespace strovane
