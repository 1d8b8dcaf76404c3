#pragma once

#include "model/business/decrypted_entry.h"
#include "model/business/generated/authenticated_user.h"
#include "model/business/generated/entry.h"
#include "model/business/generated/vault.h"
#include "model/zorv/generated/partial_connection_model.h"
#include "model/zorv/generated/zorv_account_info_entity.h"
#include "model/zorv/generated/zorv_vault.h"
#include "store/appdb/application_rows.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace strovane {

// Where the entries of a search entity came from. The stored text of Locale is "Locale".
enum class GlobalSearchEntitySource { Memory, Locale, Remote };

QString globalSearchEntitySourceName(GlobalSearchEntitySource source);
// Throws std::invalid_argument naming the value and the supported values.
GlobalSearchEntitySource globalSearchEntitySourceFromName(const QString& name);

// The search surface a global search manager stores its results under.
enum class SearchResultsSurface { overlay, tray };

using SharedEntry = std::shared_ptr<biz::Entry>;
using SharedDecryptedEntry = std::shared_ptr<biz::DecryptedEntry>;

// The search unit of one vault of one data source. Shared by reference between the model and its callers, which
// change it in place.
struct GlobalSearchEntity {
    std::optional<QList<SharedEntry>> entries;
    // Never written to JSON.
    std::optional<QList<SharedDecryptedEntry>> decryptedEntries;
    std::shared_ptr<zorv::PartialConnectionModel> partialConnectionModel;
    std::shared_ptr<biz::Vault> vault;
    std::shared_ptr<zorv::ZorvVault> zorvVault;
    GlobalSearchEntitySource source = GlobalSearchEntitySource::Memory;
    std::optional<appdb::LightApplication> application;
    std::shared_ptr<zorv::ZorvAccountInfoEntity> zorvUser;
    std::shared_ptr<biz::AuthenticatedUser> user;

    // The cloud vault's id, else the server vault's id, else its idString.
    std::optional<QString> vaultIdentifier() const;
    // "<application id>:<vault id>"; the vault id alone without an application id; "" without a vault id.
    QString compositeKey() const;

    // Every key, absent values as null; decryptedEntries is left out.
    QByteArray toJsonText() const;
    // Throws std::invalid_argument for an unknown "source" and cm::ReadError or std::invalid_argument for a value of
    // the wrong type.
    static GlobalSearchEntity fromJson(const QJsonObject& json);
};

using SharedSearchEntity = std::shared_ptr<GlobalSearchEntity>;

// The key of a vault for an application id (the vault id alone without one).
QString searchEntityKey(const std::optional<QString>& applicationId, const std::optional<QString>& vaultId);

} // namespace strovane
