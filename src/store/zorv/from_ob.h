#pragma once

// Server records rebuilt from their cached object-store rows. Enumerations come back from their
// stored positions; a position outside the enumeration, or stored JSON text that is not an object
// of the expected shape, fails that conversion with cm::ReadError. Texts the cache wrote as the
// empty text for a missing value come back as the empty text. The rows hold secrets (passwords,
// sensitive custom fields, security keys): nothing here logs them.

#include "model/zorv/generated/all_records.h"
#include "store/objectstore_gen/ob_entities.h"

namespace strovane::zorv {

SummaryModel summaryModelFromOB(OBSummaryModel& entity);

// A cached tree node with its whole subtree. `parentId` is the id of the node it hangs under,
// taken when the row carries no parent id of its own.
std::shared_ptr<PartialConnectionModel> partialConnectionModelFromOB(OBPartialConnectionModel& entity,
                                                                     const QString& parentId = {});
// A cached vault root: its children are tree nodes; a row without a date counts as downloaded at
// the epoch (so it has expired), a row without a summary gets one of zeros.
PartialConnectionModelCollection partialConnectionModelCollectionFromOB(OBPartialConnectionModelCollection& entity);

RepositorySettings repositorySettingsFromOB(OBRepositorySettings& entity);
std::shared_ptr<ZorvVault> zorvVaultFromOB(OBZorvVault& entity);

CustomSecurity customSecurityFromOB(OBCustomSecurity& entity);
UserSecurityEntity userSecurityEntityFromOB(OBUserSecurityEntity& entity);
UserProfileEntity userProfileEntityFromOB(OBUserProfileEntity& entity);
UserAccountEntity userAccountEntityFromOB(OBUserAccountEntity& entity);
// A missing related row comes back as a record without values, as the reader gives for an absent key.
std::shared_ptr<UserEntity> userEntityFromOB(OBUserEntity& entity);
ZorvAccountInfoEntity zorvAccountInfoEntityFromOB(OBZorvAccountInfoEntity& entity);

DataSourceSettings dataSourceSettingsFromOB(OBDataSourceSettings& entity);
// The stored password templates: none for no text, empty text or text that is not a JSON list;
// otherwise one template per object element, other elements skipped.
std::optional<QList<PasswordConfiguration>> decodePasswordConfigurationTemplates(const std::optional<QString>& text);

} // namespace strovane::zorv
