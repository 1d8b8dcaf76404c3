#include "model/business/entry_arguments.h"

#include <QSet>

#include <gtest/gtest.h>

namespace strovane::biz {
namespace {

std::shared_ptr<DecryptedEntry> entryNamed(const QString& id) {
    auto e = std::make_shared<DecryptedEntry>();
    e->id = id;
    e->connection = cm::Connection::fromJson(QByteArrayView(R"({"ConnectionType":1,"Password":"s3cret"})"));
    return e;
}

Vault vaultNamed(const QString& id) {
    Vault v;
    v.id = id;
    return v;
}

TEST(EntryArgumentsTest, MergeTakesEveryFieldTheOtherSets) {
    const auto entry = entryNamed("e1");
    AttachmentArguments attachments;
    attachments.canManageAttachments = true;
    EntryArguments base;
    base.entry = entry;
    base.currentVault = vaultNamed("v1");
    base.entries = QList<std::shared_ptr<DecryptedEntry>>{entry, entryNamed("e2")};
    base.attachmentArguments = attachments;

    EntryArguments onlyVault;
    onlyVault.currentVault = vaultNamed("v2");
    const EntryArguments merged = base.merge(onlyVault);
    EXPECT_EQ(merged.entry, entry);
    EXPECT_EQ(merged.entries, base.entries);
    EXPECT_EQ(merged.attachmentArguments, base.attachmentArguments);
    EXPECT_EQ(merged.currentVault->id, "v2");
    EXPECT_EQ(base.merge(std::nullopt), base);

    EntryArguments all;
    all.entry = entryNamed("e3");
    all.entries = QList<std::shared_ptr<DecryptedEntry>>{};
    all.attachmentArguments = AttachmentArguments();
    const EntryArguments replaced = base.merge(all);
    EXPECT_EQ(replaced.entry, all.entry);
    EXPECT_TRUE(replaced.entries->isEmpty());
    EXPECT_EQ(replaced.attachmentArguments, AttachmentArguments());
    EXPECT_EQ(replaced.currentVault->id, "v1");
}

TEST(EntryArgumentsTest, EqualityComparesListsElementByElementAndCallbacksByIdentity) {
    const auto a = entryNamed("a");
    EntryArguments x;
    x.entries = QList<std::shared_ptr<DecryptedEntry>>{a};
    EntryArguments y;
    y.entries = QList<std::shared_ptr<DecryptedEntry>>{a};
    EXPECT_EQ(x, y);
    y.entries = QList<std::shared_ptr<DecryptedEntry>>{entryNamed("a")};
    EXPECT_NE(x, y) << "entries are the shared objects themselves";

    const auto count = std::make_shared<const std::function<void(int)>>([](int) {});
    AttachmentArguments p;
    p.onUpdateAttachmentCount = count;
    AttachmentArguments q = p;
    EXPECT_EQ(p, q);
    q.onUpdateAttachmentCount = std::make_shared<const std::function<void(int)>>([](int) {});
    EXPECT_NE(p, q);

    DecryptedAttachment one;
    one.id = "1";
    one.item = cm::AttachmentItem::fromJson(QByteArrayView(R"({"Filename":"n"})"));
    DecryptedAttachment same = one;
    p.attachments = QList<DecryptedAttachment>{one};
    q = p;
    q.attachments = QList<DecryptedAttachment>{same};
    EXPECT_EQ(p, q);
    same.item = cm::AttachmentItem::fromJson(QByteArrayView(R"({"Filename":"other"})"));
    q.attachments = QList<DecryptedAttachment>{same};
    EXPECT_NE(p, q) << "the decrypted items differ";

    dashboard::AttachmentArguments d1{true, false, count};
    EXPECT_EQ(d1, (dashboard::AttachmentArguments{true, false, count}));
    EXPECT_NE(d1, (dashboard::AttachmentArguments{true, true, count}));
}

TEST(EntryArgumentsTest, DocumentationArgumentsIgnoreTheirPage) {
    DocumentationArguments a;
    a.handbookId = "h";
    a.intent = DocumentationPageIntent::edit;
    a.vaultId = "v";
    DocumentationArguments b = a;
    b.handbook = std::make_shared<DecryptedHandbookPage>();
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(QSet<DocumentationArguments>({a, b}).size(), 1);
    b.intent = DocumentationPageIntent::view;
    EXPECT_NE(a, b);
    EXPECT_EQ(a.toString(), "DocumentationArguments(handbookId: h, handbook: null, canManageDocumentation: null, "
                            "intent: edit, entryId: null, vaultId: v)");
}

TEST(EntryArgumentsTest, TextFormsNameFieldsInOrderAndKeepSecretsOut) {
    EntryArguments x;
    x.entry = entryNamed("e1");
    x.currentVault = vaultNamed("v1");
    const QString text = x.toString();
    EXPECT_TRUE(text.startsWith("EntryArguments(entry: ")) << text.toStdString();
    EXPECT_EQ(text, "EntryArguments(entry: DecryptedEntry(id: e1), resolvedEntry: null, currentVault: Vault(id: v1), "
                    "entries: null, attachmentArguments: null)");
    EXPECT_FALSE(text.contains("s3cret"));

    AttachmentArguments p;
    p.canViewSensitive = false;
    p.onAttachmentsChanged = std::make_shared<const std::function<void(const QList<DecryptedAttachment>&)>>(
        [](const QList<DecryptedAttachment>&) {});
    EXPECT_EQ(p.toString(), "AttachmentArguments(attachments: null, canManageAttachments: null, canViewSensitive: "
                            "false, onUpdateAttachmentCount: null, onAttachmentsChanged: Closure)");
}

TEST(EntryArgumentsTest, OneTimePasswordNeedsASecretAndFillsDefaults) {
    EXPECT_FALSE(OneTimePassword::create(std::nullopt, "acc", QStringLiteral("SHA256"), true, 60, "app"));
    const auto plain = OneTimePassword::create(QStringLiteral("KEY"), "acc", std::nullopt, false, std::nullopt, "app");
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, (OneTimePassword{"KEY", "acc", "SHA1", "6", 30, "app"}));
    const auto set = OneTimePassword::create(QStringLiteral("KEY"), "acc", QStringLiteral("SHA512"), true, 60, "app");
    EXPECT_EQ(*set, (OneTimePassword{"KEY", "acc", "SHA512", "8", 60, "app"}));
}

} // namespace
} // namespace strovane::biz
