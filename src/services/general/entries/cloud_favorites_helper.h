#pragma once

// Edits a cloud user's favourite folders: folders added, renamed and removed, entries added and removed, payloads
// refreshed, names validated. Every edit works on a deep copy and returns the new list.

#include "model/business/generated/authenticated_user.h"
#include "model/connection/generated/favorite_folder.h"
#include "model/connection/generated/favorite_item_payload.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace strovane {

using FavoriteFolders = QList<cm::FavoriteFolder>;

class CloudFavoritesHelper {
public:
    CloudFavoritesHelper() = delete;

    // A deep copy through each folder's JSON form.
    static FavoriteFolders copy(const FavoriteFolders& folders);
    static cm::FavoriteFolder newRootFolder();
    static FavoriteFolders ensureRoot(const FavoriteFolders& folders);
    static bool isFavorite(const FavoriteFolders* folders, const std::optional<QString>& entryId);

    static QStringList splitIdList(const std::optional<QString>& text);
    static QStringList splitGroup(const std::optional<QString>& path);
    static QString appendGroup(const std::optional<QString>& parentPath, const QString& name);
    static bool exists(const FavoriteFolders* folders, const QString& path);
    // A path counts as its own descendant; parts are compared whole.
    static bool isDescendantOfGroup(const QString& path, const QString& groupPath);
    static QString renamedFolderPath(const QString& newName, const QString& oldPath);

    static QString initialFolderName(const FavoriteFolders& folders, const std::optional<QString>& parentPath,
                                     const QString& baseName);
    // A message key, or nothing when the name may be used.
    static std::optional<QString> validateNewFolderName(const FavoriteFolders& folders,
                                                        const std::optional<QString>& name,
                                                        const std::optional<QString>& parentPath);
    static std::optional<QString> validateEditFolderName(const FavoriteFolders& folders,
                                                         const std::optional<QString>& newName, const QString& oldPath);

    static FavoriteFolders addFolder(const FavoriteFolders& folders, const QString& name,
                                     const std::optional<QString>& parentPath);
    static FavoriteFolders renameFolder(const FavoriteFolders& folders, const QString& newName, const QString& oldPath);
    static FavoriteFolders removeFolder(const FavoriteFolders& folders, const QString& path);
    static FavoriteFolders addToFavorites(const FavoriteFolders& folders, const cm::FavoriteItemPayload& payload,
                                          const std::optional<QString>& folderPath = std::nullopt);
    static FavoriteFolders removeEntries(const FavoriteFolders& folders, const QStringList& entryIds);
    // Nothing when no folder holds the entry or its payload is unchanged.
    static std::optional<FavoriteFolders> updatePayload(const FavoriteFolders& folders,
                                                        const cm::FavoriteItemPayload& payload);

    static cm::FavoriteItemPayload payloadFromConnection(const QJsonObject& connection, const QString& entryId,
                                                         const QString& fallbackName,
                                                         const std::optional<biz::AuthenticatedUser>& user,
                                                         const std::optional<QString>& vaultId);
    static std::optional<QString> repositoryForVault(const std::optional<QString>& vaultId,
                                                     const std::optional<biz::AuthenticatedUser>& user);
};

} // namespace strovane
