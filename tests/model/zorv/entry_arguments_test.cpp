#include "model/zorv/entry_arguments.h"

#include <QSet>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace strovane::zorv {
namespace {

std::shared_ptr<biz::DecryptedEntry> entryWithSecret(const QString& id) {
    auto e = std::make_shared<biz::DecryptedEntry>();
    e->id = id;
    e->connection = cm::Connection::fromJson(QByteArrayView(R"({"ConnectionType":1,"Password":"s3cret"})"));
    return e;
}

// The arguments an entry screen holds: entry, list, vault and tree node.
ZorvEntryArguments entryScreen() {
    ZorvEntryArguments a;
    a.entry = entryWithSecret("e1");
    a.currentEntries = QList<std::shared_ptr<biz::DecryptedEntry>>{a.entry, nullptr};
    a.currentVault = std::make_shared<ZorvVault>();
    a.currentVault->id = QStringLiteral("v1");
    a.partialConnectionModel = std::make_shared<PartialConnectionModel>();
    a.partialConnectionModel->id = QStringLiteral("n1");
    a.fromGoTo = false;
    return a;
}

TEST(ServerEntryArgumentsTest, ASubScreenAddsOntoTheOpeningScreensArguments) {
    const ZorvEntryArguments base = entryScreen();
    ZorvEntryArguments attachments;
    attachments.attachmentArguments = AttachmentArguments{true, false, nullptr};

    const ZorvEntryArguments merged = base.merge(attachments);
    EXPECT_EQ(merged.entry, base.entry);
    EXPECT_EQ(merged.currentEntries, base.currentEntries) << "the base's list stays when the override has none";
    EXPECT_EQ(merged.currentVault, base.currentVault);
    EXPECT_EQ(merged.partialConnectionModel, base.partialConnectionModel);
    EXPECT_EQ(merged.fromGoTo, false);
    EXPECT_EQ(merged.attachmentArguments, attachments.attachmentArguments);
    EXPECT_FALSE(base.attachmentArguments) << "the base is left as it was";

    ZorvEntryArguments every;
    every.entry = entryWithSecret("e2");
    every.currentEntries = QList<std::shared_ptr<biz::DecryptedEntry>>{};
    every.currentVault = std::make_shared<ZorvVault>();
    every.onRefresh = std::make_shared<const std::function<void()>>([] {});
    every.partialConnectionModel = std::make_shared<PartialConnectionModel>();
    every.fromGoTo = true;
    every.attachmentArguments = AttachmentArguments{};
    every.documentationArguments = DocumentationArguments{};
    EXPECT_EQ(base.merge(every), every) << "every field the override sets wins";
}

TEST(ServerEntryArgumentsTest, SharedObjectsCompareByIdentityAndListsElementByElement) {
    const ZorvEntryArguments a = entryScreen();
    ZorvEntryArguments b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));

    b.currentEntries = QList<std::shared_ptr<biz::DecryptedEntry>>{a.entry, nullptr};
    EXPECT_EQ(a, b) << "a new list of the same entries";
    EXPECT_EQ(qHash(a), qHash(b));

    const struct {
        const char* what;
        std::function<void(ZorvEntryArguments&)> change;
    } cases[] = {
        {"an equal but other vault",
         [](ZorvEntryArguments& x) {
             x.currentVault = std::make_shared<ZorvVault>(*x.currentVault);
         }},
        {"an equal but other node",
         [](ZorvEntryArguments& x) {
             x.partialConnectionModel = std::make_shared<PartialConnectionModel>(*x.partialConnectionModel);
         }},
        {"the list in another order",
         [](ZorvEntryArguments& x) {
             std::reverse(x.currentEntries->begin(), x.currentEntries->end());
         }},
        {"another callback",
         [](ZorvEntryArguments& x) {
             x.onRefresh = std::make_shared<const std::function<void()>>([] {});
         }},
        {"fromGoTo set",
         [](ZorvEntryArguments& x) {
             x.fromGoTo = true;
         }},
        {"documentation intent",
         [](ZorvEntryArguments& x) {
             x.documentationArguments = DocumentationArguments{};
             x.documentationArguments->intent = DocumentationPageIntent::edit;
         }},
    };
    for (const auto& c : cases) {
        ZorvEntryArguments changed = a;
        c.change(changed);
        EXPECT_NE(a, changed) << c.what;
        EXPECT_NE(qHash(a), qHash(changed)) << c.what;
    }
}

TEST(ServerEntryArgumentsTest, TextFormsListTheFieldsInOrderAndNameEntriesById) {
    ZorvEntryArguments a = entryScreen();
    a.attachmentArguments = AttachmentArguments{true, std::nullopt, nullptr};
    const QString text = a.toString();
    EXPECT_EQ(text, "ZorvEntryArguments(entry: DecryptedEntry(id: e1), currentEntries: [DecryptedEntry(id: e1), "
                    "null], currentVault: ZorvVault(id: v1), onRefresh: null, partialConnectionModel: "
                    "PartialConnectionModel(id: n1), fromGoTo: false, attachmentArguments: "
                    "AttachmentArguments(canViewAttachments: true, canManageAttachments: null, "
                    "onUpdateAttachmentCount: null), documentationArguments: null)");
    EXPECT_FALSE(text.contains("s3cret"));

    DocumentationArguments d;
    d.handbookId = QStringLiteral("h");
    d.intent = DocumentationPageIntent::add;
    d.vaultId = QStringLiteral("v");
    EXPECT_EQ(d.toString(), "DocumentationArguments(handbookId: h, handbook: null, canManageDocumentation: null, "
                            "intent: add, entryId: null, vaultId: v)");
}

} // namespace
} // namespace strovane::zorv
