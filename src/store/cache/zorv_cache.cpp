#include "store/cache/zorv_cache.h"

#include "core/helpers/string_helper.h"
#include "store/cache/cache_store.h"
#include "store/cache/cloud_cache.h"
#include "store/cache/entry_cache.h"
#include "store/cache/zorv_from.h"
#include "store/objectstore/box.h"
#include "store/objectstore/store.h"
#include "store/objectstore_gen/ob_query_fields.h"
#include "store/service/object_box_service.h"
#include "store/store_notices.h"
#include "store/zorv/from_ob.h"

#include <QJsonObject>

namespace strovane {

namespace {

using cache::removeTarget;
using cache::storeOf;
using obstore::Store;

// The server forbids offline copies to the signed-in user with offline mode 0; without a user, security part or
// custom security the cache is written.
QCoro::Task<bool> offlineCachingAllowed() {
    auto read = StoreNotices::current().zorvUserOfflineMode();
    const std::optional<qint64> mode = co_await std::move(read);
    co_return !(mode && *mode == 0);
}

void removeUserEntitiesInTx(Store& store, std::vector<OBUserEntity>& users) {
    for (OBUserEntity& user : users) {
        removeTarget<OBUserAccountEntity>(store, user.userAccount);
        if (OBUserProfileEntity* profile = user.userProfile.target()) {
            for (const auto& setting : profile->sharedSettingEntities.items())
                store.box<OBSharedSetting>().remove(setting->id);
        }
        removeTarget<OBUserProfileEntity>(store, user.userProfile);
        if (OBUserSecurityEntity* security = user.userSecurity.target())
            removeTarget<OBCustomSecurity>(store, security->customSecurity);
        removeTarget<OBUserSecurityEntity>(store, user.userSecurity);
        store.box<OBUserEntity>().remove(user.id);
    }
}

// The cached secrets back in the clear; an absent one stays absent.
void decryptSecret(std::optional<QString>& secret, const cache::ZorvKey& key) {
    if (secret)
        secret = cache::decryptCachedSecret(*secret, key);
}

QCoro::Task<std::optional<zorv::UserEntity>> readUserEntity(QString userId) {
    auto lookup = storeOf(std::nullopt);
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return std::nullopt;
    std::optional<OBUserEntity> row =
        store->box<OBUserEntity>().query(OBUserEntity_::userId.equals(userId)).build().findFirst();
    if (!row)
        co_return std::nullopt;
    const std::shared_ptr<zorv::UserEntity> user = zorv::userEntityFromOB(*row);
    auto read = StoreNotices::current().zorvEncryptionKey();
    const std::optional<QString> key = co_await std::move(read);
    if (user->userAccount) {
        decryptSecret(user->userAccount->password, key);
        decryptSecret(user->userAccount->securityKey, key);
    }
    if (user->userSecurity)
        decryptSecret(user->userSecurity->securityKey, key);
    std::optional<zorv::UserEntity> out = *user;
    co_return out;
}

void collectNodeIds(obstore::ToMany<OBPartialConnectionModel>& nodes, QStringList& ids) {
    for (const auto& node : nodes.items()) {
        ids.append(node->connectionId);
        collectNodeIds(node->partialConnections, ids);
    }
}

// The nodes' sensitive custom-field values back in the clear ("" without the key).
void decryptNodeSecrets(const std::optional<QList<std::shared_ptr<zorv::PartialConnectionModel>>>& nodes,
                        const cache::ZorvKey& key) {
    if (!nodes)
        return;
    for (const auto& node : *nodes) {
        if (!node)
            continue;
        for (QString* secret : {&node->customField1ValueSensitive, &node->customField2ValueSensitive,
                                &node->customField3ValueSensitive, &node->customField4ValueSensitive,
                                &node->customField5ValueSensitive})
            *secret = cache::decryptCachedSecret(*secret, key);
        decryptNodeSecrets(node->partialConnections, key);
    }
}

} // namespace

QCoro::Task<std::optional<zorv::ZorvVault>> ZorvCache::getZorvVault(QString vaultId, std::optional<QString> appId) {
    auto lookup = storeOf(std::move(appId));
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return std::nullopt;
    std::optional<OBZorvVault> row =
        store->box<OBZorvVault>().query(OBZorvVault_::vaultId.equals(vaultId)).build().findFirst();
    if (!row)
        co_return std::nullopt;
    std::optional<zorv::ZorvVault> out = *zorv::zorvVaultFromOB(*row);
    co_return out;
}

QCoro::Task<QList<zorv::ZorvVault>> ZorvCache::getAllZorvVaults(std::optional<QString> appId) {
    auto lookup = storeOf(std::move(appId));
    std::shared_ptr<Store> store = co_await std::move(lookup);
    QList<zorv::ZorvVault> out;
    if (!store)
        co_return out;
    for (OBZorvVault& row : store->box<OBZorvVault>().getAll())
        out.append(*zorv::zorvVaultFromOB(row));
    co_return out;
}

QCoro::Task<std::optional<zorv::UserEntity>> ZorvCache::getUserEntity(std::optional<QString> userId) {
    auto read = readUserEntity(userId.value_or(QString()));
    std::optional<zorv::UserEntity> user = co_await std::move(read);
    co_return user;
}

QCoro::Task<std::optional<zorv::UserEntity>> ZorvCache::getUserEntityById(std::optional<QString> userId) {
    if (!userId)
        co_return std::nullopt;
    auto read = readUserEntity(*userId);
    std::optional<zorv::UserEntity> user = co_await std::move(read);
    co_return user;
}

QCoro::Task<std::optional<zorv::ZorvAccountInfoEntity>> ZorvCache::getZorvUserById(std::optional<QString> userId,
                                                                                   std::optional<QString> appId) {
    auto lookup = storeOf(std::move(appId));
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return std::nullopt;
    std::optional<OBZorvAccountInfoEntity> row =
        store->box<OBZorvAccountInfoEntity>()
            .query(OBZorvAccountInfoEntity_::userId.equals(userId.value_or(QString())))
            .build()
            .findFirst();
    if (!row)
        co_return std::nullopt;
    std::optional<zorv::ZorvAccountInfoEntity> out = zorv::zorvAccountInfoEntityFromOB(*row);
    co_return out;
}

QCoro::Task<std::optional<zorv::DataSourceSettings>> ZorvCache::getDataSourceSettings(std::optional<QString> appId) {
    auto lookup = storeOf(std::move(appId));
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return std::nullopt;
    std::vector<OBDataSourceSettings> rows = store->box<OBDataSourceSettings>().getAll();
    if (rows.empty())
        co_return std::nullopt;
    std::optional<zorv::DataSourceSettings> out = zorv::dataSourceSettingsFromOB(rows.front());
    co_return out;
}

QCoro::Task<void> ZorvCache::putZorvVaults(QList<zorv::ZorvVault> vaults, std::optional<QString> appId) {
    auto lookup = storeOf(std::move(appId));
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return;
    auto models = std::make_shared<QList<zorv::ZorvVault>>(std::move(vaults));
    auto write = ObjectBoxService::putWithDbFullRecovery(store, [store, models] {
        std::vector<OBZorvVault> rows;
        QStringList ids;
        for (const zorv::ZorvVault& vault : *models) {
            OBZorvVault row = cache::obZorvVaultFrom(vault);
            row.masterPassword = vault.masterPassword.value_or(QString());
            ids.append(row.vaultId);
            rows.push_back(std::move(row));
        }
        store->write([&] {
            std::vector<OBZorvVault> cached =
                store->box<OBZorvVault>().query(OBZorvVault_::vaultId.oneOf(ids)).build().find();
            // Only the vault sign-in changes a stored master password.
            for (OBZorvVault& row : rows) {
                for (const OBZorvVault& old : cached) {
                    if (old.vaultId == row.vaultId) {
                        row.masterPassword = old.masterPassword;
                        break;
                    }
                }
            }
            CloudCache::removeZorvVaultsInTx(*store, cached);
            store->box<OBZorvVault>().putMany(rows);
        });
    });
    co_await std::move(write);
}

QCoro::Task<void> ZorvCache::putUserEntity(zorv::UserEntity user) {
    auto lookup = storeOf(std::nullopt);
    std::shared_ptr<Store> store = co_await std::move(lookup);
    // A user without a security part cannot be cached.
    if (!store || !user.userSecurity)
        co_return;
    auto read = StoreNotices::current().zorvEncryptionKey();
    const std::optional<QString> key = co_await std::move(read);
    auto model = std::make_shared<zorv::UserEntity>(std::move(user));
    auto write = ObjectBoxService::putWithDbFullRecovery(store, [store, model, key] {
        OBUserEntity row;
        row.userId = model->id.value_or(QString());
        row.userAccount.setTarget(cache::obUserAccountEntityFrom(model->userAccount.get(), key));
        row.userProfile.setTarget(cache::obUserProfileEntityFrom(model->userProfile.get()));
        OBUserSecurityEntity security = cache::obUserSecurityEntityFrom(*model->userSecurity, key);
        security.customSecurity.setTarget(cache::obCustomSecurityFrom(model->userSecurity->customSecurityEntity.get()));
        row.userSecurity.setTarget(std::move(security));
        store->write([&] {
            std::vector<OBUserEntity> old =
                store->box<OBUserEntity>().query(OBUserEntity_::userId.equals(row.userId)).build().find();
            removeUserEntitiesInTx(*store, old);
            store->box<OBUserEntity>().put(row);
        });
    });
    co_await std::move(write);
}

QCoro::Task<void> ZorvCache::putZorvUser(zorv::ZorvAccountInfoEntity info) {
    auto lookup = storeOf(std::nullopt);
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return;
    auto row = std::make_shared<OBZorvAccountInfoEntity>(cache::obZorvAccountInfoEntityFrom(info));
    auto write = ObjectBoxService::putWithDbFullRecovery(store, [store, row] {
        OBZorvAccountInfoEntity fresh = *row;
        fresh.id = 0;
        store->box<OBZorvAccountInfoEntity>().put(fresh);
    });
    co_await std::move(write);
}

QCoro::Task<void> ZorvCache::putUserWebSettings(zorv::UserWebSettingsModel settings, std::optional<QString> appId) {
    auto lookup = storeOf(std::move(appId));
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return;
    const QString json = QString::fromUtf8(settings.toJsonText());
    auto write = ObjectBoxService::putWithDbFullRecovery(store, [store, json] {
        store->box<OBUserWebSettings>().removeAll();
        OBUserWebSettings row;
        row.settingsJson = json;
        store->box<OBUserWebSettings>().put(row);
    });
    co_await std::move(write);
}

QCoro::Task<std::optional<zorv::UserWebSettingsModel>> ZorvCache::getUserWebSettings(std::optional<QString> appId) {
    auto lookup = storeOf(std::move(appId));
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return std::nullopt;
    std::vector<OBUserWebSettings> rows = store->box<OBUserWebSettings>().getAll();
    if (rows.empty() || rows.front().settingsJson.isEmpty())
        co_return std::nullopt;
    const QJsonValue decoded = StringHelper::jsonDecodeSafe(rows.front().settingsJson);
    if (!decoded.isObject())
        throw std::runtime_error("The cached web settings are not a JSON object");
    co_return zorv::UserWebSettingsModel::fromJson(decoded.toObject());
}

QCoro::Task<void> ZorvCache::putDataSourceSettings(zorv::DataSourceSettings settings, std::optional<QString> appId) {
    auto lookup = storeOf(std::move(appId));
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return;
    auto gate = offlineCachingAllowed();
    const bool allowed = co_await std::move(gate);
    if (!allowed)
        co_return;
    auto model = std::make_shared<zorv::DataSourceSettings>(std::move(settings));
    auto write = ObjectBoxService::putWithDbFullRecovery(store, [store, model] {
        OBDataSourceSettings row = cache::obDataSourceSettingsFrom(*model);
        store->write([&] {
            // One settings row per store; the user templates of the old one go with it.
            store->box<OBUserInfoTemplate>().removeAll();
            store->box<OBDataSourceSettings>().removeAll();
            store->box<OBDataSourceSettings>().put(row);
        });
    });
    co_await std::move(write);
}

QCoro::Task<void> ZorvCache::putPartialConnection(zorv::PartialConnectionModelCollection tree,
                                                  std::optional<QString> appId) {
    auto gate = offlineCachingAllowed();
    const bool allowed = co_await std::move(gate);
    if (!allowed)
        co_return;
    auto lookup = storeOf(std::move(appId));
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return;
    auto read = StoreNotices::current().zorvEncryptionKey();
    const std::optional<QString> key = co_await std::move(read);
    auto model = std::make_shared<zorv::PartialConnectionModelCollection>(std::move(tree));
    auto write = ObjectBoxService::putWithDbFullRecovery(store, [store, model, key] {
        // Built inside the write so that a retry after a full store gets fresh rows without ids.
        std::shared_ptr<OBPartialConnectionModelCollection> row =
            cache::obPartialConnectionModelCollectionFrom(*model, key);
        store->write([&] {
            // The rows that hung off the replaced root and nodes would otherwise stay for good.
            removeTreeRootsInTx(*store, store->box<OBPartialConnectionModelCollection>()
                                            .query(OBPartialConnectionModelCollection_::partialConnectionId.equals(
                                                row->partialConnectionId))
                                            .build()
                                            .find());
            QStringList nodeIds;
            collectNodeIds(row->partialConnections, nodeIds);
            if (!nodeIds.isEmpty()) {
                std::vector<OBPartialConnectionModel> replaced =
                    store->box<OBPartialConnectionModel>()
                        .query(OBPartialConnectionModel_::connectionId.oneOf(nodeIds))
                        .build()
                        .find();
                removeTreeNodesInTx(*store, replaced);
            }
            store->box<OBPartialConnectionModelCollection>().put(*row);
        });
    });
    co_await std::move(write);
}

QCoro::Task<std::shared_ptr<zorv::PartialConnectionModel>>
ZorvCache::getPartialConnectionTree(std::optional<QString> vaultId, std::optional<QString> appId) {
    auto lookup = storeOf(appId);
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return std::shared_ptr<zorv::PartialConnectionModel>();
    auto readSettings = getDataSourceSettings(appId);
    const std::optional<zorv::DataSourceSettings> settings = co_await std::move(readSettings);
    if (!settings)
        co_return std::shared_ptr<zorv::PartialConnectionModel>();
    const int days = ObjectBoxService::expirationDays(settings->offlineModeExpiration);
    const QString id = vaultId.value_or(QString());
    std::optional<OBPartialConnectionModelCollection> row =
        store->box<OBPartialConnectionModelCollection>()
            .query(OBPartialConnectionModelCollection_::repositoryId.equals(id))
            .build()
            .findFirst();
    if (!row)
        co_return std::shared_ptr<zorv::PartialConnectionModel>();
    zorv::PartialConnectionModelCollection tree = zorv::partialConnectionModelCollectionFromOB(*row);
    if (ObjectBoxService::isExpired(row->offlineCreationDate, days)) {
        // By the stale root's own id: a root id that differs from the vault id would otherwise stay for good.
        auto remove = deletePartialConnectionById(row->partialConnectionId, appId);
        co_await std::move(remove);
        co_return std::shared_ptr<zorv::PartialConnectionModel>();
    }
    auto readKey = StoreNotices::current().zorvEncryptionKey();
    const std::optional<QString> key = co_await std::move(readKey);
    decryptNodeSecrets(tree.partialConnections, key);
    auto root = std::make_shared<zorv::PartialConnectionModel>();
    root->connectionType = tree.connectionType;
    root->id = tree.id;
    root->name = tree.name;
    root->checkOutMode = tree.checkOutMode;
    root->checkOutCommentMode = tree.checkOutCommentMode;
    root->partialConnections = tree.partialConnections;
    root->repositoryId = tree.repositoryId;
    root->root = tree.root;
    root->permissions = tree.permissions;
    root->summaryModel = tree.summaryModel;
    co_return root;
}

void ZorvCache::removeAdministrativePermissionsForApplication(const QString& appId) {
    std::shared_ptr<Store> store = ObjectBoxService::openStoreOf(appId);
    if (!store)
        return;
    store->write([&] {
        store->box<OBZorvAdministrativePermissionAssignment>().removeAll();
        store->box<OBZorvAdministrativePermissionsMeta>().removeAll();
    });
}

void ZorvCache::removeTreeRootsInTx(Store& store, const std::vector<OBPartialConnectionModelCollection>& roots) {
    for (const OBPartialConnectionModelCollection& root : roots) {
        removeTarget<OBSummaryModel>(store, root.summaryModel);
        store.box<OBPartialConnectionModelCollection>().remove(root.id);
    }
}

void ZorvCache::removeTreeNodesInTx(Store& store, std::vector<OBPartialConnectionModel>& nodes) {
    for (OBPartialConnectionModel& node : nodes) {
        removeTarget<OBPartialConnectionMetaInformationData>(store, node.metaInformationData);
        removeTarget<OBSummaryModel>(store, node.summaryModel);
        for (const auto& detail : node.connectionStateInformationDetail.items())
            store.box<OBConnectionStateInformationDetail>().remove(detail->id);
        store.box<OBPartialConnectionModel>().remove(node.id);
    }
}

void ZorvCache::removePartialConnectionsForVault(Store& store, const QString& vaultId) {
    removeTreeRootsInTx(store, store.box<OBPartialConnectionModelCollection>()
                                   .query(OBPartialConnectionModelCollection_::repositoryId.equals(vaultId))
                                   .build()
                                   .find());
    std::vector<OBPartialConnectionModel> nodes = store.box<OBPartialConnectionModel>()
                                                      .query(OBPartialConnectionModel_::repositoryId.equals(vaultId))
                                                      .build()
                                                      .find();
    removeTreeNodesInTx(store, nodes);
}

void ZorvCache::removeZorvVaultRecord(Store& store, const QString& vaultId) {
    CloudCache::removeZorvVaultsInTx(
        store, store.box<OBZorvVault>().query(OBZorvVault_::vaultId.equals(vaultId)).build().find());
}

QCoro::Task<bool> ZorvCache::deletePartialConnectionById(std::optional<QString> id, std::optional<QString> appId) {
    auto lookup = storeOf(std::move(appId));
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return false;
    const std::vector<OBPartialConnectionModelCollection> roots =
        store->box<OBPartialConnectionModelCollection>()
            .query(OBPartialConnectionModelCollection_::partialConnectionId.equals(id.value_or(QString())))
            .build()
            .find();
    store->write([&] { removeTreeRootsInTx(*store, roots); });
    co_return roots.size() == 1;
}

QCoro::Task<bool> ZorvCache::deletePartialConnectionTreeByVaultId(QString vaultId, std::optional<QString> appId) {
    auto lookup = storeOf(std::move(appId));
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store || vaultId.isEmpty())
        co_return false;
    const qint64 trees = store->box<OBPartialConnectionModelCollection>()
                             .query(OBPartialConnectionModelCollection_::repositoryId.equals(vaultId))
                             .build()
                             .count();
    if (trees > 0)
        store->write([&] { removePartialConnectionsForVault(*store, vaultId); });
    co_return trees > 0;
}

QCoro::Task<bool> ZorvCache::removeZorvVaultAndData(QString vaultId, std::optional<QString> appId) {
    auto lookup = storeOf(std::move(appId));
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store || vaultId.isEmpty())
        co_return false;
    auto write = ObjectBoxService::putWithDbFullRecovery(store, [store, vaultId] {
        store->write([&] {
            EntryCache::removeEntriesForVault(*store, vaultId);
            removePartialConnectionsForVault(*store, vaultId);
            removeZorvVaultRecord(*store, vaultId);
        });
    });
    co_await std::move(write);
    co_return true;
}

} // namespace strovane
