// Entry, node and folder permission checks.

#include "services/zorv/zorv_fixture.h"
#include "services/zorv/zorv_permissions_service.h"

#include "model/business/generated/entry_permission.h"

namespace strovane::test {
namespace {

using namespace zorv;
using Kind = ZorvEntryPermissionType;

std::shared_ptr<PartialConnectionModel> node(const QString& id,
                                             std::function<void(PartialConnectionPermissions&)> grant,
                                             QList<std::shared_ptr<PartialConnectionModel>> children = {}) {
    auto n = std::make_shared<PartialConnectionModel>();
    n->id = id;
    n->name = id;
    n->permissions = std::make_shared<PartialConnectionPermissions>();
    if (grant) {
        grant(*n->permissions);
    }
    if (!children.isEmpty()) {
        n->partialConnections = children;
    }
    return n;
}

void all(PartialConnectionPermissions& p) {
    p.canAdd = p.canEdit = p.canDelete = p.canMove = p.canViewPassword = true;
}

// Records the warnings instead of showing them.
class RecordingPrompts : public ZorvPermissionPrompts {
public:
    void showRefusal(const QString& message) override { refusals.append(message); }
    QCoro::Task<bool> confirmPartial(QString message, QList<ZorvRefusedNode> refused, bool offerContinue) override {
        details.append(message);
        lastRefused = refused;
        offered = offerContinue;
        co_return answer;
    }
    QStringList refusals;
    QStringList details;
    QList<ZorvRefusedNode> lastRefused;
    bool offered = false;
    bool answer = false;
};

class ZorvPermissionsTest : public ZorvServiceFixture {
protected:
    void SetUp() override {
        ZorvServiceFixture::SetUp();
        ZorvPermissionPrompts::install(prompts);
        user.id = "7f3c9a2e-1b4d-4e8f-a6c2-9d0e1f2a3b4c";
        vault.id = "3e1f5a7b-9c2d-4e6f-8a0b-1c3d5e7f9a2b";
    }
    void TearDown() override {
        ZorvPermissionPrompts::install(nullptr);
        ZorvServiceFixture::TearDown();
    }
    static biz::DecryptedEntry entryIn(const QString& repository, const biz::EntryPermission& permission) {
        biz::DecryptedEntry e;
        cm::Connection c;
        c.setRepositoryID(repository);
        e.connection = c;
        e.aggregatedUserPermissions = permission;
        return e;
    }
    std::shared_ptr<RecordingPrompts> prompts = std::make_shared<RecordingPrompts>();
    ZorvAccountInfoEntity user;
    ZorvVault vault;
};

TEST_F(ZorvPermissionsTest, NodeRuleReadsItsFlagAndAttachesReasons) {
    struct Case {
        Kind kind;
        std::function<void(PartialConnectionPermissions&)> grant;
        ZorvPermissionCheck expected;
    } cases[] = {
        {Kind::AddEntries, [](auto& p) { p.canAdd = true; }, {true, std::nullopt}},
        {Kind::EditEntries, [](auto&) {}, {false, 1}},
        {Kind::DeleteEntries, [](auto& p) { p.canDelete = true; }, {true, 2}},
        {Kind::MoveEntries, [](auto&) {}, {false, 3}},
        {Kind::ManageDocumentation, [](auto& p) { p.canEditHandbook = true; }, {true, std::nullopt}},
        {Kind::ViewSensitive, [](auto& p) { p.canViewSensitiveInformation = true; }, {true, std::nullopt}},
        {Kind::ViewAttachment, [](auto& p) { p.canViewAttachments = true; }, {true, std::nullopt}},
        {Kind::ViewEntryLogs, all, {false, std::nullopt}},
        {Kind::ViewEntryHistory, all, {false, std::nullopt}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZorvPermissionsService::isAllowedOnPartialConnection(c.kind, *node("n", c.grant)), c.expected)
            << static_cast<int>(c.kind);
    }
    auto temporary = node("t", {});
    temporary->userTemporaryAccessPermissions = std::make_shared<PartialConnectionPermissions>();
    temporary->userTemporaryAccessPermissions->canEdit = true;
    EXPECT_EQ(ZorvPermissionsService::isAllowedOnPartialConnection(Kind::EditEntries, *temporary).allowed, true);
    auto bare = std::make_shared<PartialConnectionModel>();
    EXPECT_EQ(ZorvPermissionsService::isAllowedOnPartialConnection(Kind::AddEntries, *bare).allowed, false);
}

TEST_F(ZorvPermissionsTest, EntryCheckStepsInOrder) {
    auto sealed = node("s", all);
    sealed->sealState = cm::SealState::Sealed;
    ZorvVault privateVault = vault;
    privateVault.isPrivate = true;
    // Sealed beats everything, even a private vault; only an allowed delete passes.
    EXPECT_EQ(ZorvPermissionsService::canOnEntry(Kind::EditEntries, &user, &privateVault, nullptr, sealed),
              (ZorvPermissionCheck{false, 0}));
    EXPECT_EQ(ZorvPermissionsService::canOnEntry(Kind::DeleteEntries, &user, &vault, nullptr, sealed, true).allowed,
              true);
    EXPECT_EQ(ZorvPermissionsService::canOnEntry(Kind::DeleteEntries, &user, &vault, nullptr, sealed, false).allowed,
              false);
    EXPECT_EQ(
        ZorvPermissionsService::canOnEntry(Kind::EditEntries, &user, &privateVault, nullptr, node("n", {})).allowed,
        true);

    biz::EntryPermission editOnly;
    editOnly.editEntries = true;
    editOnly.addEntries = true;
    const biz::DecryptedEntry inVault = entryIn(*vault.id, editOnly);
    EXPECT_EQ(ZorvPermissionsService::canOnEntry(Kind::EditEntries, &user, &vault, &inVault).allowed, true);
    EXPECT_EQ(ZorvPermissionsService::canOnEntry(Kind::DeleteEntries, &user, &vault, &inVault).allowed, false);
    EXPECT_EQ(ZorvPermissionsService::canOnEntry(Kind::DeleteEntries, nullptr, &vault, &inVault).allowed, false);
    // No repository: nothing to check against.
    const biz::DecryptedEntry loose = entryIn("", {});
    EXPECT_EQ(ZorvPermissionsService::canOnEntry(Kind::DeleteEntries, &user, &vault, &loose).allowed, true);
    // Adding is refused by the login access rights unless the node's own flags allow it.
    EXPECT_EQ(
        ZorvPermissionsService::canOnEntry(Kind::AddEntries, &user, &vault, &inVault, nullptr, false, false).allowed,
        false);
    EXPECT_EQ(
        ZorvPermissionsService::canOnEntry(Kind::AddEntries, &user, &vault, &inVault, node("n", all), false, false)
            .allowed,
        true);
    // The entry rule never allows attachments views or moves.
    biz::EntryPermission everything = editOnly;
    everything.manageAttachments = true;
    const biz::DecryptedEntry rich = entryIn(*vault.id, everything);
    EXPECT_EQ(ZorvPermissionsService::canOnEntry(Kind::ViewAttachment, &user, &vault, &rich).allowed, false);
    EXPECT_EQ(ZorvPermissionsService::canOnEntry(Kind::MoveEntries, &user, &vault, &rich).allowed, false);
}

TEST_F(ZorvPermissionsTest, FolderWithOneRefusedGrandchildKeepsTheRestAndAsks) {
    auto refusedLeaf = node("leaf-refused", [](auto& p) { p.canEdit = true; });
    auto subfolder = node("sub", all, {node("leaf-ok-1", all), refusedLeaf});
    auto folder = node("top", all, {subfolder, node("leaf-ok-2", all)});
    prompts->answer = true;
    const auto result = wait(ZorvPermissionsService::canOnFolder(user, vault, folder, FolderOperationType::DELETE,
                                                                 {Kind::DeleteEntries, nullptr, std::nullopt, false}));
    EXPECT_EQ(result.isAllowed, true); // the user chose to continue
    EXPECT_TRUE(result.allowedFolderIds.isEmpty());
    EXPECT_EQ(result.allowedLeafIds, (QStringList{"leaf-ok-1", "leaf-ok-2"}));
    ASSERT_EQ(prompts->details.size(), 1);
    EXPECT_EQ(prompts->details[0], "TheEntryXHasXChildEntriesThatCannotBeDeleted");
    EXPECT_TRUE(prompts->offered);
    ASSERT_EQ(prompts->lastRefused.size(), 1);
    EXPECT_EQ(prompts->lastRefused[0].id, "leaf-refused");
    EXPECT_EQ(prompts->lastRefused[0].reason, 2);
}

TEST_F(ZorvPermissionsTest, ARefusedFolderIsNotWalkedAndOffersNoContinueExceptForCopy) {
    auto folder = node("top", [](auto& p) { p.canEdit = true; }, {node("child", all)});
    for (auto op : {FolderOperationType::DELETE, FolderOperationType::COPY}) {
        const auto result = wait(ZorvPermissionsService::canOnFolder(
            user, vault, folder, op, {Kind::DeleteEntries, nullptr, std::nullopt, false}));
        EXPECT_EQ(result.isAllowed, false);
        EXPECT_TRUE(result.allowedLeafIds.isEmpty());
        EXPECT_EQ(prompts->offered, op == FolderOperationType::COPY);
    }
    EXPECT_EQ(prompts->details[0], "TheEntryXCannotBeDeleted");
    EXPECT_EQ(prompts->details[1], "AllChildEntriesWithinTheEntryXCannotBeCopied");
}

TEST_F(ZorvPermissionsTest, MovingNeedsMoveAndEdit) {
    auto leaf = node("leaf", [](auto& p) { p.canMove = true; });
    const auto result = wait(ZorvPermissionsService::canOnFolder(user, vault, leaf, FolderOperationType::MOVE,
                                                                 {Kind::MoveEntries, nullptr, std::nullopt, false}));
    EXPECT_EQ(result.isAllowed, false);
    ASSERT_EQ(prompts->refusals.size(), 1);
    EXPECT_EQ(prompts->refusals[0], "lblCannotEditEntry");
}

TEST_F(ZorvPermissionsTest, SilentChecksShowNothingAndAllowPartialWork) {
    auto folder = node("top", all, {node("ok", all), node("no", {})});
    const auto result = wait(ZorvPermissionsService::canOnFolder(user, vault, folder, FolderOperationType::DELETE,
                                                                 {Kind::DeleteEntries, nullptr, std::nullopt, true}));
    EXPECT_EQ(result.isAllowed, true);
    EXPECT_EQ(result.allowedLeafIds, QStringList{"ok"});
    EXPECT_TRUE(prompts->details.isEmpty());
    EXPECT_TRUE(prompts->refusals.isEmpty());
}

TEST_F(ZorvPermissionsTest, SelectionsStopAtTheFirstRefusal) {
    auto tree = node("root", all, {node("a", all), node("b", {}), node("c", all)});
    const auto refused =
        wait(ZorvPermissionsService::canOnFolder(user, vault, nullptr, FolderOperationType::DELETE,
                                                 {Kind::DeleteEntries, tree, QStringList{"a", "b", "c"}, false}));
    EXPECT_EQ(refused.isAllowed, false);
    EXPECT_TRUE(refused.allowedLeafIds.isEmpty());
    EXPECT_EQ(prompts->refusals.size(), 1); // "c" was never checked
    const auto empty = wait(ZorvPermissionsService::canOnFolder(user, vault, nullptr, FolderOperationType::DELETE,
                                                                {Kind::DeleteEntries, tree, QStringList{}, false}));
    EXPECT_FALSE(empty.isAllowed);
    const auto fine =
        wait(ZorvPermissionsService::canOnFolderWithoutTree(user, vault, nullptr, QStringList{"a", "c"}, false, tree));
    EXPECT_EQ(fine.isAllowed, true);
    EXPECT_EQ(fine.allowedLeafIds, (QStringList{"a", "c"}));
    const auto missing =
        wait(ZorvPermissionsService::canOnFolderWithoutTree(user, vault, nullptr, QStringList{"nowhere"}, true, tree));
    EXPECT_EQ(missing.isAllowed, false);
    EXPECT_EQ(
        wait(ZorvPermissionsService::canOnFolderWithoutTree(user, vault, nullptr, std::nullopt, true, tree)).isAllowed,
        false);
}

} // namespace
} // namespace strovane::test
