#include "services/general/entries/cloud_favorites_helper.h"

#include "core/helpers/string_helper.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace strovane {

namespace {

std::optional<qint64> intAt(const QJsonObject& map, const QString& objectKey, const QString& fieldKey) {
    const QJsonValue object = map.value(objectKey);
    if (!object.isObject())
        return std::nullopt;
    const QJsonValue value = object.toObject().value(fieldKey);
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (d != double(qint64(d)))
        return std::nullopt;
    return qint64(d);
}

qint64 firstDataEntryConnectionType(const QJsonObject& map) {
    const QJsonValue infos =
        map.value(QStringLiteral("DataEntry")).toObject().value(QStringLiteral("ConnectionTypeInfos"));
    if (!infos.isArray() || infos.toArray().isEmpty() || !infos.toArray().first().isObject())
        return 0;
    const QJsonValue kind = infos.toArray().first().toObject().value(QStringLiteral("DataEntryConnectionType"));
    return kind.isDouble() && kind.toDouble() == double(qint64(kind.toDouble())) ? qint64(kind.toDouble()) : 0;
}

QJsonValue orNull(const std::optional<qint64>& v) {
    return v ? QJsonValue(double(*v)) : QJsonValue();
}

QList<cm::FavoriteItemPayload> payloadsOf(const cm::FavoriteFolder& folder) {
    QList<cm::FavoriteItemPayload> out;
    if (const cm::RecordList* list = folder.payloads()) {
        for (size_t i = 0; i < list->size(); ++i) {
            if (const cm::FavoriteItemPayload* p = list->at<cm::FavoriteItemPayload>(i))
                out.append(*p);
        }
    }
    return out;
}

void setPayloads(cm::FavoriteFolder& folder, const QList<cm::FavoriteItemPayload>& payloads) {
    cm::RecordList list;
    for (const cm::FavoriteItemPayload& p : payloads)
        list.append(p);
    folder.setPayloads(std::move(list));
}

cm::FavoriteFolder folderNamed(const QString& name) {
    cm::FavoriteFolder folder;
    folder.setName(name);
    folder.setIdList(QString());
    return folder;
}

} // namespace

FavoriteFolders CloudFavoritesHelper::copy(const FavoriteFolders& folders) {
    FavoriteFolders out;
    out.reserve(folders.size());
    for (const cm::FavoriteFolder& f : folders)
        out.append(cm::FavoriteFolder::fromJson(QByteArrayView(f.toJsonText())));
    return out;
}

cm::FavoriteFolder CloudFavoritesHelper::newRootFolder() {
    cm::FavoriteFolder root = folderNamed(QString());
    root.setIDs(cm::TextList());
    return root;
}

FavoriteFolders CloudFavoritesHelper::ensureRoot(const FavoriteFolders& folders) {
    FavoriteFolders out = copy(folders);
    if (!exists(&out, QString()))
        out.append(newRootFolder());
    return out;
}

bool CloudFavoritesHelper::isFavorite(const FavoriteFolders* folders, const std::optional<QString>& entryId) {
    if (!folders || !entryId)
        return false;
    for (const cm::FavoriteFolder& f : *folders) {
        if (splitIdList(f.idList()).contains(*entryId))
            return true;
    }
    return false;
}

QStringList CloudFavoritesHelper::splitIdList(const std::optional<QString>& text) {
    if (!text)
        return {};
    return text->split(u';', Qt::SkipEmptyParts);
}

QStringList CloudFavoritesHelper::splitGroup(const std::optional<QString>& path) {
    if (!path)
        return {};
    return path->split(u'\\');
}

QString CloudFavoritesHelper::appendGroup(const std::optional<QString>& parentPath, const QString& name) {
    if (!parentPath || parentPath->isEmpty())
        return name;
    return *parentPath + u'\\' + name;
}

bool CloudFavoritesHelper::exists(const FavoriteFolders* folders, const QString& path) {
    if (!folders)
        return false;
    for (const cm::FavoriteFolder& f : *folders) {
        if (f.name().value_or(QString()) == path && f.name())
            return true;
    }
    return false;
}

bool CloudFavoritesHelper::isDescendantOfGroup(const QString& path, const QString& groupPath) {
    const QStringList parts = splitGroup(path);
    const QStringList group = splitGroup(groupPath);
    if (parts.size() < group.size())
        return false;
    for (qsizetype i = 0; i < group.size(); ++i) {
        if (parts.at(i) != group.at(i))
            return false;
    }
    return true;
}

QString CloudFavoritesHelper::renamedFolderPath(const QString& newName, const QString& oldPath) {
    QStringList parts = splitGroup(oldPath);
    if (parts.size() < 2)
        return newName;
    parts.removeLast();
    parts.append(newName);
    return parts.join(u'\\');
}

QString CloudFavoritesHelper::initialFolderName(const FavoriteFolders& folders,
                                                const std::optional<QString>& parentPath, const QString& baseName) {
    QString candidate = baseName;
    for (qint64 counter = 1; exists(&folders, appendGroup(parentPath, candidate)); ++counter)
        candidate = baseName + QStringLiteral(" (") + QString::number(counter) + u')';
    return candidate;
}

namespace {
std::optional<QString> nameProblem(const std::optional<QString>& name) {
    if (!name || name->isEmpty())
        return QStringLiteral("GroupNameIsRequired");
    if (name->contains(u'\\') || name->contains(u'/') || name->contains(u'"'))
        return QStringLiteral("TheNameCannotContainAnyOfTheFollowingCharacters");
    return std::nullopt;
}
} // namespace

std::optional<QString> CloudFavoritesHelper::validateNewFolderName(const FavoriteFolders& folders,
                                                                   const std::optional<QString>& name,
                                                                   const std::optional<QString>& parentPath) {
    if (std::optional<QString> problem = nameProblem(name))
        return problem;
    if (exists(&folders, appendGroup(parentPath, *name)))
        return QStringLiteral("FavoriteFolderNameAlreadyExists");
    return std::nullopt;
}

std::optional<QString> CloudFavoritesHelper::validateEditFolderName(const FavoriteFolders& folders,
                                                                    const std::optional<QString>& newName,
                                                                    const QString& oldPath) {
    if (std::optional<QString> problem = nameProblem(newName))
        return problem;
    const QString newPath = renamedFolderPath(*newName, oldPath);
    if (newPath != oldPath && exists(&folders, newPath))
        return QStringLiteral("FavoriteFolderNameAlreadyExists");
    return std::nullopt;
}

FavoriteFolders CloudFavoritesHelper::addFolder(const FavoriteFolders& folders, const QString& name,
                                                const std::optional<QString>& parentPath) {
    FavoriteFolders out = copy(folders);
    out.append(folderNamed(appendGroup(parentPath, name)));
    return out;
}

FavoriteFolders CloudFavoritesHelper::renameFolder(const FavoriteFolders& folders, const QString& newName,
                                                   const QString& oldPath) {
    const qsizetype depth = splitGroup(oldPath).size();
    const QString newPath = renamedFolderPath(newName, oldPath);
    const QStringList newParts = splitGroup(newPath);
    FavoriteFolders out = copy(folders);
    for (cm::FavoriteFolder& f : out) {
        const QString name = f.name().value_or(QString());
        if (name.isEmpty())
            continue;
        if (name == oldPath) {
            f.setName(newPath);
        } else if (isDescendantOfGroup(name, oldPath)) {
            QStringList parts = newParts;
            parts += splitGroup(name).mid(depth);
            f.setName(parts.join(u'\\'));
        }
    }
    return out;
}

FavoriteFolders CloudFavoritesHelper::removeFolder(const FavoriteFolders& folders, const QString& path) {
    FavoriteFolders out;
    for (const cm::FavoriteFolder& f : copy(folders)) {
        const QString name = f.name().value_or(QString());
        if (name.isEmpty() || (name != path && !isDescendantOfGroup(name, path)))
            out.append(f);
    }
    return out;
}

FavoriteFolders CloudFavoritesHelper::addToFavorites(const FavoriteFolders& folders,
                                                     const cm::FavoriteItemPayload& payload,
                                                     const std::optional<QString>& folderPath) {
    const QString path = folderPath.value_or(QString());
    const QString id = payload.id().value_or(QString());
    FavoriteFolders out = copy(folders);
    if (exists(&out, path)) {
        for (cm::FavoriteFolder& f : out) {
            if (f.name() != path)
                continue;
            QStringList ids = splitIdList(f.idList());
            if (!ids.contains(id))
                ids.append(id);
            f.setIdList(ids.join(u';'));
            QList<cm::FavoriteItemPayload> payloads = payloadsOf(f);
            payloads.removeIf([&](const cm::FavoriteItemPayload& p) { return p.id() == payload.id(); });
            payloads.append(payload);
            setPayloads(f, payloads);
            break;
        }
        return out;
    }
    const QStringList parts = splitGroup(path);
    for (qsizetype i = 1; i <= parts.size(); ++i) {
        const QString ancestor = parts.mid(0, i).join(u'\\');
        if (!exists(&out, ancestor))
            out.append(folderNamed(ancestor));
    }
    for (cm::FavoriteFolder& f : out) {
        if (f.name() == path) {
            f.setIdList(id);
            setPayloads(f, {payload});
            break;
        }
    }
    return out;
}

FavoriteFolders CloudFavoritesHelper::removeEntries(const FavoriteFolders& folders, const QStringList& entryIds) {
    const QSet<QString> removed(entryIds.begin(), entryIds.end());
    FavoriteFolders out = copy(folders);
    for (cm::FavoriteFolder& f : out) {
        const QStringList ids = splitIdList(f.idList());
        const QList<cm::FavoriteItemPayload> payloads = payloadsOf(f);
        const bool holds =
            std::any_of(ids.begin(), ids.end(), [&](const QString& id) { return removed.contains(id); }) ||
            std::any_of(payloads.begin(), payloads.end(),
                        [&](const cm::FavoriteItemPayload& p) { return p.id() && removed.contains(*p.id()); });
        if (!holds)
            continue;
        QStringList kept;
        for (const QString& id : ids) {
            if (!removed.contains(id))
                kept.append(id);
        }
        f.setIdList(kept.join(u';'));
        QList<cm::FavoriteItemPayload> keptPayloads;
        for (const cm::FavoriteItemPayload& p : payloads) {
            if (!p.id() || !removed.contains(*p.id()))
                keptPayloads.append(p);
        }
        setPayloads(f, keptPayloads);
    }
    return out;
}

std::optional<FavoriteFolders> CloudFavoritesHelper::updatePayload(const FavoriteFolders& folders,
                                                                   const cm::FavoriteItemPayload& payload) {
    FavoriteFolders out = copy(folders);
    for (cm::FavoriteFolder& f : out) {
        QList<cm::FavoriteItemPayload> payloads = payloadsOf(f);
        const auto first = std::find_if(payloads.begin(), payloads.end(),
                                        [&](const cm::FavoriteItemPayload& p) { return p.id() == payload.id(); });
        if (first == payloads.end())
            continue;
        const QString stored = StringHelper::jsonEncodeSafe(QJsonDocument::fromJson(first->toJsonText()).object());
        const QString fresh = StringHelper::jsonEncodeSafe(QJsonDocument::fromJson(payload.toJsonText()).object());
        if (stored == fresh)
            return std::nullopt;
        for (cm::FavoriteItemPayload& p : payloads) {
            if (p.id() == payload.id())
                p = payload;
        }
        setPayloads(f, payloads);
        QStringList ids = splitIdList(f.idList());
        const QString id = payload.id().value_or(QString());
        if (!ids.contains(id)) {
            ids.append(id);
            f.setIdList(ids.join(u';'));
        }
        return out;
    }
    return std::nullopt;
}

std::optional<QString> CloudFavoritesHelper::repositoryForVault(const std::optional<QString>& vaultId,
                                                                const std::optional<biz::AuthenticatedUser>& user) {
    if (!vaultId)
        return std::nullopt;
    if (user && user->vaultId == vaultId && user->id)
        return user->id;
    return vaultId;
}

cm::FavoriteItemPayload CloudFavoritesHelper::payloadFromConnection(const QJsonObject& connection,
                                                                    const QString& entryId, const QString& fallbackName,
                                                                    const std::optional<biz::AuthenticatedUser>& user,
                                                                    const std::optional<QString>& vaultId) {
    const bool isPrivate = vaultId && user && user->vaultId == vaultId;
    QJsonObject map = connection;
    const QJsonValue name = connection.value(QStringLiteral("Name"));
    map.insert(QStringLiteral("Name"), name.isString() && !name.toString().isEmpty() ? name.toString() : fallbackName);
    map.insert(QStringLiteral("ID"), entryId);
    const std::optional<QString> repository = repositoryForVault(vaultId, user);
    map.insert(QStringLiteral("Repository"), repository ? QJsonValue(*repository) : QJsonValue());
    map.insert(QStringLiteral("IsPrivate"), isPrivate);
    map.insert(QStringLiteral("MasterSubType"), QString());
    map.insert(QStringLiteral("SubType"), QString());
    map.insert(QStringLiteral("DataEntryType"), double(firstDataEntryConnectionType(connection)));
    map.insert(QStringLiteral("CredentialType"),
               double(intAt(connection, QStringLiteral("Credentials"), QStringLiteral("CredentialType")).value_or(0)));
    map.insert(QStringLiteral("DocumentType"),
               double(intAt(connection, QStringLiteral("Document"), QStringLiteral("DocumentType")).value_or(0)));
    map.insert(QStringLiteral("GroupType"), orNull(intAt(connection, "GroupDetails", "GroupType")));
    map.insert(QStringLiteral("ContactType"), orNull(intAt(connection, "MetaInformation", "ContactType")));
    map.insert(QStringLiteral("PamType"), orNull(intAt(connection, "PAM", "PamType")));
    map.insert(QStringLiteral("SyncType"), orNull(intAt(connection, "Sync", "SyncType")));
    map.insert(QStringLiteral("SessionToolType"), orNull(intAt(connection, "Tools", "ConnectionType")));
    map.insert(QStringLiteral("VPNApplication"), orNull(intAt(connection, "VPN", "Application")));
    cm::FavoriteItemPayload payload = cm::FavoriteItemPayload::fromJson(map);
    if (!payload.groupType())
        payload.setGroupType(cm::GroupConnectionType::Folder);
    if (!payload.contactType())
        payload.setContactType(cm::ContactConnectionType::Default);
    if (!payload.syncType())
        payload.setSyncType(cm::SyncConnectionType::None);
    if (!payload.sessionToolType())
        payload.setSessionToolType(cm::SessionToolConnectionType::CommandLine);
    if (!payload.vpnApplication())
        payload.setVpnApplication(cm::VPNApplication::Microsoft);
    return payload;
}

} // namespace strovane
