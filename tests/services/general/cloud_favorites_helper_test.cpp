#include "services/general/entries/cloud_favorites_helper.h"

#include <gtest/gtest.h>

using namespace strovane;

namespace {

FavoriteFolders foldersNamed(const QStringList& names) {
    FavoriteFolders out;
    for (const QString& n : names) {
        cm::FavoriteFolder f;
        f.setName(n);
        f.setIdList(QString());
        out.append(f);
    }
    return out;
}

QStringList names(const FavoriteFolders& folders) {
    QStringList out;
    for (const cm::FavoriteFolder& f : folders)
        out.append(f.name().value_or("<none>"));
    return out;
}

cm::FavoriteItemPayload payload(const QString& id, const QString& name = QStringLiteral("n")) {
    cm::FavoriteItemPayload p;
    p.setId(id);
    p.setName(name);
    return p;
}

QStringList payloadIds(const cm::FavoriteFolder& f) {
    QStringList out;
    if (const cm::RecordList* list = f.payloads())
        for (size_t i = 0; i < list->size(); ++i)
            out.append(list->at<cm::FavoriteItemPayload>(i)->id().value_or("?"));
    return out;
}

TEST(CloudFavoritesHelperTest, FolderNamesAreValidatedAndFreeOnesProposed) {
    const FavoriteFolders folders = foldersNamed({"", "Servers", "Servers\\New folder", "Servers\\New folder (1)"});
    EXPECT_EQ(CloudFavoritesHelper::initialFolderName(folders, "Servers", "New folder"), "New folder (2)");
    EXPECT_EQ(CloudFavoritesHelper::initialFolderName(folders, std::nullopt, "New folder"), "New folder");
    struct Case {
        std::optional<QString> name;
        std::optional<QString> parent;
        std::optional<QString> key;
    };
    const QList<Case> cases = {
        {std::nullopt, std::nullopt, "GroupNameIsRequired"},
        {"", std::nullopt, "GroupNameIsRequired"},
        {"Servers/x", std::nullopt, "TheNameCannotContainAnyOfTheFollowingCharacters"},
        {"Servers", std::nullopt, "FavoriteFolderNameAlreadyExists"},
        {"New folder", "Servers", "FavoriteFolderNameAlreadyExists"},
        {"Linux", "Servers", std::nullopt},
        {"a\"b", "Servers", "TheNameCannotContainAnyOfTheFollowingCharacters"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CloudFavoritesHelper::validateNewFolderName(folders, c.name, c.parent), c.key)
            << c.name.value_or("<none>").toStdString();
    EXPECT_EQ(CloudFavoritesHelper::validateEditFolderName(folders, "New folder", "Servers\\New folder"), std::nullopt);
    EXPECT_EQ(CloudFavoritesHelper::validateEditFolderName(folders, "New folder (1)", "Servers\\New folder"),
              QStringLiteral("FavoriteFolderNameAlreadyExists"));
}

TEST(CloudFavoritesHelperTest, RenamingAndRemovingFollowWholePathParts) {
    const FavoriteFolders folders = foldersNamed({"", "Servers", "Servers\\Linux", "ServersOld"});
    EXPECT_EQ(names(CloudFavoritesHelper::renameFolder(folders, "Hosts", "Servers")),
              (QStringList{"", "Hosts", "Hosts\\Linux", "ServersOld"}));
    EXPECT_EQ(names(CloudFavoritesHelper::renameFolder(folders, "Unix", "Servers\\Linux")),
              (QStringList{"", "Servers", "Servers\\Unix", "ServersOld"}));
    EXPECT_EQ(names(CloudFavoritesHelper::removeFolder(folders, "Servers")), (QStringList{"", "ServersOld"}));
    EXPECT_FALSE(CloudFavoritesHelper::isDescendantOfGroup("Servers\\Linux2", "Servers\\Linux"));
    EXPECT_TRUE(CloudFavoritesHelper::isDescendantOfGroup("Servers\\Linux", "Servers\\Linux"));
    // The given list is never changed.
    EXPECT_EQ(names(folders), (QStringList{"", "Servers", "Servers\\Linux", "ServersOld"}));
}

TEST(CloudFavoritesHelperTest, EntriesAreAddedOnceAndRemovedEverywhere) {
    FavoriteFolders folders = foldersNamed({"", "A"});
    folders = CloudFavoritesHelper::addToFavorites(folders, payload("e1"), QStringLiteral("A\\B\\C"));
    EXPECT_EQ(names(folders), (QStringList{"", "A", "A\\B", "A\\B\\C"}));
    EXPECT_EQ(folders[3].idList(), QStringLiteral("e1"));
    EXPECT_EQ(folders[2].idList(), QString());
    EXPECT_TRUE(CloudFavoritesHelper::isFavorite(&folders, QStringLiteral("e1")));

    folders = CloudFavoritesHelper::addToFavorites(folders, payload("e2"), QStringLiteral("A\\B\\C"));
    folders = CloudFavoritesHelper::addToFavorites(folders, payload("e1", "renamed"), QStringLiteral("A\\B\\C"));
    EXPECT_EQ(folders[3].idList(), QStringLiteral("e1;e2"));
    EXPECT_EQ(payloadIds(folders[3]), (QStringList{"e2", "e1"}));

    // A folder holding e2 only in its payloads is cleaned too.
    cm::RecordList stray;
    stray.append(payload("e2"));
    folders[1].setPayloads(std::move(stray));
    folders = CloudFavoritesHelper::removeEntries(folders, {"e2"});
    EXPECT_EQ(folders[3].idList(), QStringLiteral("e1"));
    EXPECT_TRUE(payloadIds(folders[1]).isEmpty());
    EXPECT_FALSE(CloudFavoritesHelper::isFavorite(&folders, QStringLiteral("e2")));
    EXPECT_FALSE(CloudFavoritesHelper::isFavorite(nullptr, QStringLiteral("e1")));

    EXPECT_FALSE(CloudFavoritesHelper::updatePayload(folders, payload("e1", "renamed")));
    EXPECT_FALSE(CloudFavoritesHelper::updatePayload(folders, payload("nowhere")));
    const std::optional<FavoriteFolders> updated = CloudFavoritesHelper::updatePayload(folders, payload("e1", "again"));
    ASSERT_TRUE(updated);
    EXPECT_EQ((*updated)[3].payloads()->at<cm::FavoriteItemPayload>(0)->name(), QStringLiteral("again"));
    EXPECT_EQ(names(CloudFavoritesHelper::ensureRoot(foldersNamed({"X"}))), (QStringList{"X", ""}));
}

TEST(CloudFavoritesHelperTest, PayloadFromConnectionFilesPrivateEntriesUnderTheUser) {
    biz::AuthenticatedUser user;
    user.id = QStringLiteral("u1");
    user.vaultId = QStringLiteral("private");
    const QJsonObject connection{{"Name", ""}, {"ConnectionType", 26}, {"Group", "G"}};
    const cm::FavoriteItemPayload own =
        CloudFavoritesHelper::payloadFromConnection(connection, "e1", "Fallback", user, QStringLiteral("private"));
    EXPECT_EQ(own.isPrivate(), true);
    EXPECT_EQ(own.repository(), QStringLiteral("u1"));
    EXPECT_EQ(own.name(), QStringLiteral("Fallback"));
    EXPECT_EQ(own.id(), QStringLiteral("e1"));
    EXPECT_EQ(own.group(), QStringLiteral("G"));
    EXPECT_EQ(own.credentialType(), cm::CredentialResolverConnectionType(0));
    EXPECT_EQ(own.dataEntryType(), cm::DataEntryConnectionType(0));
    EXPECT_EQ(own.groupType(), cm::GroupConnectionType::Folder);
    EXPECT_FALSE(own.pamType());

    const cm::FavoriteItemPayload shared =
        CloudFavoritesHelper::payloadFromConnection(connection, "e1", "Fallback", user, QStringLiteral("v2"));
    EXPECT_EQ(shared.isPrivate(), false);
    EXPECT_EQ(shared.repository(), QStringLiteral("v2"));
}

} // namespace
