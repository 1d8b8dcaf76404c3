#pragma once

// Cached object-store rows built from server records. Each conversion builds new rows with id 0 in memory and never
// reads the store. Server secrets that the cache keeps (the sensitive custom-field values of tree nodes, the account's
// password and security key, the security part's security key) are stored encrypted with the local server-data key,
// as cached entry data is; without that key they are stored as the empty text. A node's own password is never
// cached.

#include "model/zorv/generated/all_records.h"
#include "store/objectstore_gen/ob_entities.h"

#include <memory>
#include <optional>

namespace strovane::cache {

// The local server-data key ("zorvKey"), as Base64 text; none when it cannot be read.
using ZorvKey = std::optional<QString>;

// The stored form of a server secret: empty for an empty secret or without key, else the Base64 ciphertext.
QString encryptCachedSecret(const QString& secret, const ZorvKey& key);
// Reverses encryptCachedSecret; the empty text when there is no key or the text does not decrypt.
QString decryptCachedSecret(const QString& stored, const ZorvKey& key);

// A node with its whole subtree, state details, meta information and summary. Children link back to their parent
// row without owning it, so keep the returned row until it is put.
std::shared_ptr<OBPartialConnectionModel> obPartialConnectionModelFrom(const zorv::PartialConnectionModel& node,
                                                                       const ZorvKey& key);
// The stored root of a vault tree with every node below it, all new rows; the creation date is the tree's.
std::shared_ptr<OBPartialConnectionModelCollection>
obPartialConnectionModelCollectionFrom(const zorv::PartialConnectionModelCollection& tree, const ZorvKey& key);
OBPartialConnectionMetaInformationData
obPartialConnectionMetaInformationDataFrom(const zorv::PartialConnectionMetaInformationData* meta);
OBConnectionStateInformationDetail
obConnectionStateInformationDetailFrom(const zorv::ConnectionStateInformationDetail& detail);
OBSummaryModel obSummaryModelFrom(const zorv::SummaryModel& summary);

OBZorvVault obZorvVaultFrom(const zorv::ZorvVault& vault);
OBRepositorySettings obRepositorySettingsFrom(const zorv::RepositorySettings* settings);
OBUserAccountEntity obUserAccountEntityFrom(const zorv::UserAccountEntity* account, const ZorvKey& key);
OBUserProfileEntity obUserProfileEntityFrom(const zorv::UserProfileEntity* profile);
// The custom-security link is left to the caller.
OBUserSecurityEntity obUserSecurityEntityFrom(const zorv::UserSecurityEntity& security, const ZorvKey& key);
OBCustomSecurity obCustomSecurityFrom(const zorv::CustomSecurity* security);
OBZorvAccountInfoEntity obZorvAccountInfoEntityFrom(const zorv::ZorvAccountInfoEntity& info);
OBDataSourceSettings obDataSourceSettingsFrom(const zorv::DataSourceSettings& settings);

// JSON text of the configurations' objects; none for an absent or empty list.
std::optional<QString> encodePasswordConfigurationTemplates(const std::optional<QList<zorv::PasswordConfiguration>>&);
// One configuration per JSON object of a JSON list (other elements, and objects that do not read, are skipped);
// none for an absent or empty text and for anything but a list.
std::optional<QList<zorv::PasswordConfiguration>> decodePasswordConfigurationTemplates(const std::optional<QString>&);

} // namespace strovane::cache
