#include "store/objectstore_gen/ob_entities.h"
#include "store/objectstore_gen/ob_model.h"

#include "store/objectstore/binding.h"
#include "store/objectstore/query.h"

#include <gtest/gtest.h>

#include <set>
#include <typeindex>

namespace strovane {
namespace {

TEST(ObjectStoreModel, DefinitionsShareOneEntityList) {
    const auto a = getObjectBoxModel();
    const auto b = getObjectBoxModel();
    EXPECT_EQ(a.info.entities, b.info.entities);
    EXPECT_EQ(a.info.lastEntity.id, 55u);
    EXPECT_EQ(a.info.lastIndex.id, 201u);
    EXPECT_EQ(a.info.lastRelation.id, 11u);
    EXPECT_EQ(a.info.lastEntity.uid, 6784677590452052804ULL);
    EXPECT_EQ(a.info.lastRelation.uid, a.info.entityByName("OBVaultPermissions")->relations[1].id.uid);
    EXPECT_EQ(a.info.lastIndex.uid,
              a.info.entityByName("OBAuthenticatedUser")->propertyByName("settingsId")->index->uid);

    const auto* vault = a.bindings.at(std::type_index(typeid(OBVault)))->entity;
    EXPECT_EQ(vault->id.id, 38u);
    EXPECT_EQ(vault->lastProperty.id, 18u);
    const auto* web = a.bindings.at(std::type_index(typeid(OBUserWebSettings)))->entity;
    EXPECT_EQ(web->id.id, 55u);
    EXPECT_EQ(web->slotCount(), 3);
}

TEST(ObjectStoreModel, CatalogueRules) {
    const auto& entities = obstore::modelEntities();
    std::set<quint64> uids;
    std::set<quint32> indexIds;
    int unique = 0;
    for (const auto& e : entities) {
        EXPECT_TRUE(uids.insert(e.id.uid).second);
        EXPECT_EQ(e.properties.front().name, QStringLiteral("id"));
        EXPECT_EQ(e.properties.front().flags, obstore::PropertyFlags::Id);
        for (const auto& p : e.properties) {
            EXPECT_TRUE(uids.insert(p.id.uid).second) << p.name.toStdString();
            if (p.type == obstore::PropertyType::Relation) {
                EXPECT_EQ(p.flags, obstore::PropertyFlags::RelationIndex);
                EXPECT_TRUE(p.index.has_value());
            }
            if (p.index) {
                EXPECT_TRUE(indexIds.insert(p.index->id).second);
            }
            if (p.flags == obstore::PropertyFlags::NaturalKey) {
                ++unique;
                EXPECT_EQ(p.type, obstore::PropertyType::String);
            }
        }
    }
    EXPECT_EQ(unique, 15);
    EXPECT_EQ(indexIds.size(), 77u);
}

TEST(ObjectStoreModel, RelationShapes) {
    const auto model = getObjectBoxModel();
    const auto* node = model.info.entityByName("OBPartialConnectionModel");
    std::vector<QString> holders;
    for (const auto& p : node->properties) {
        if (p.type == obstore::PropertyType::Relation)
            holders.push_back(p.relationField);
    }
    EXPECT_EQ(holders, (std::vector<QString>{"parent", "metaInformationData", "summaryModel"}));
    EXPECT_TRUE(node->relations.empty());
    ASSERT_EQ(node->backlinks.size(), 2u);
    EXPECT_EQ(node->backlinks[0].name, QStringLiteral("partialConnections"));
    EXPECT_EQ(node->property(109), nullptr);
    const auto* collection = model.info.entityByName("OBPartialConnectionModelCollection");
    ASSERT_EQ(collection->relations.size(), 1u);
    EXPECT_EQ(collection->relations[0].id.id, 6u);
    EXPECT_EQ(collection->relations[0].target.id, node->id.id);

    // The to-one list follows the Relation property ids; the to-many map puts relations before backlinks.
    OBPartialConnectionModel n;
    const auto& binding = obstore::bindingOf<OBPartialConnectionModel>();
    const auto toOnes = binding.toOneRelations(n);
    ASSERT_EQ(toOnes.size(), 3u);
    EXPECT_EQ(toOnes[0], &n.parent);
    const auto toManys = binding.toManyRelations(n);
    ASSERT_EQ(toManys.size(), 2u);
    EXPECT_EQ(toManys[1].first.entityId, 45u);
    EXPECT_EQ(toManys[1].first.id, 2u);
    OBAudit audit;
    EXPECT_EQ(obstore::bindingOf<OBAudit>().toOneRelations(audit).size(), 0u);
}

} // namespace
} // namespace strovane
