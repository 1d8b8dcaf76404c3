// Server attachments: records, content, history, and the files written from server data.

#include "services/zorv/zorv_admin_fixture.h"
#include "services/zorv/zorv_attachments_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace strovane::test {
namespace {

using zorv::ZorvAttachmentsService;

class ZorvAttachmentsTest : public ZorvAdminFixture {
protected:
    void SetUp() override {
        ZorvAdminFixture::SetUp();
        notices->workFolder = work.filePath("work");
        QDir().mkpath(*notices->workFolder);
        notices->saveFolder = work.filePath("saved");
        QDir().mkpath(*notices->saveFolder);
    }
    static constexpr const char* kEntry = "a0000000-0000-4000-8000-000000000001";
    QTemporaryDir work;
};

TEST_F(ZorvAttachmentsTest, RecordsAreListedReadSavedAndDeleted) {
    const QList<cm::AttachmentItem> items = wait(ZorvAttachmentsService::getAttachments(kEntry));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].title(), QStringLiteral("Relay runbook"));
    const std::optional<QList<QJsonObject>> own = wait(ZorvAttachmentsService::getPrivateAttachments(QString(kEntry)));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->size(), 1);
    EXPECT_EQ(bodyOf(last("/api/attachment/private")).value("connectionId"), kEntry);

    // The lower-case "id" names the record, whatever "ID" says.
    answer("GET", "/api/attachment/byId/x", 200, R"({"result":1,"data":{"id":"lower","ID":"upper","Title":"t"}})");
    EXPECT_EQ(wait(ZorvAttachmentsService::getAttachment(QStringLiteral("x"))).id(), QStringLiteral("lower"));
    answer("GET", "/api/attachment/byId/x", 500, "{}");
    EXPECT_FALSE(wait(ZorvAttachmentsService::getAttachment(QStringLiteral("x"))).title());

    cm::AttachmentItem item;
    item.setConnectionID(QString(kEntry));
    item.setTitle(QStringLiteral("Wiring"));
    const std::optional<cm::AttachmentItem> saved = wait(ZorvAttachmentsService::saveAttachment(item, {}, true));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->id());
    EXPECT_EQ(last("/api/attachment/save").query, "private=true&useSensitiveMode=true");
    EXPECT_TRUE(wait(ZorvAttachmentsService::uploadAttachmentDocument(QByteArray("\x89PNG\xff", 5), *saved->id())));
    EXPECT_EQ(wait(ZorvAttachmentsService::downloadAttachmentDocumentData(*saved)), QByteArray("\x89PNG\xff", 5));
    EXPECT_EQ(last("/api/attachment/" + *saved->id() + "/document").queryValues("offlineCacheSync"),
              (QStringList{"false", "false"}));
    const int before = server.count();
    EXPECT_FALSE(wait(ZorvAttachmentsService::uploadAttachmentDocument(std::nullopt, *saved->id())));
    EXPECT_EQ(server.count(), before);
    EXPECT_TRUE(wait(ZorvAttachmentsService::deleteAttachment(*saved->id())));
    EXPECT_EQ(last("/api/attachment/delete/" + *saved->id()).body, QByteArray(R"("")"));
    answer("POST", "/api/attachment/save", 500, "{}");
    EXPECT_FALSE(wait(ZorvAttachmentsService::saveAttachment(item)));
}

TEST_F(ZorvAttachmentsTest, HistoryRestoreSendsAttachmentIdsAndDeleteSendsHistoryIds) {
    const QList<zorv::VKJQAttachmentHistoryEntity> history =
        wait(ZorvAttachmentsService::getDeletedAttachmentsHistory(kEntry));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(last("/api/attachment/history").query, QStringLiteral("connectionId=") + kEntry + "&historyType=D");
    EXPECT_EQ(wait(ZorvAttachmentsService::restoreDeletedAttachments(history))->size(), 1);
    EXPECT_EQ(last("/api/attachment/resurrect").body, QByteArray(R"(["99000000-0000-4000-8000-000000000009"])"));
    EXPECT_EQ(wait(ZorvAttachmentsService::deleteDeletedAttachments(kEntry, history))->size(), 1);
    EXPECT_EQ(last("/api/attachment/history/delete").body, QByteArray(R"(["9a000000-0000-4000-8000-000000000001"])"));
    answer("POST", "/api/attachment/resurrect", 500, "{}");
    EXPECT_FALSE(wait(ZorvAttachmentsService::restoreDeletedAttachments(history)));
}

// The server's file name gives only an extension, reduced to a plain name: nothing lands outside the folder.
TEST_F(ZorvAttachmentsTest, ADownloadedFileStaysInTheWorkingFolderWhateverTheServerNamesIt) {
    const std::pair<QString, QString> names[] = {
        {"relay-runbook.pdf", "pdf"}, {"README", "README"}, {"x./../../escape", "escape"}, {"a.", "bin"}};
    for (const auto& [filename, extension] : names) {
        cm::AttachmentItem item;
        item.setId(QStringLiteral("99000000-0000-4000-8000-000000000001"));
        item.setFilename(filename);
        const std::optional<QString> path = wait(ZorvAttachmentsService::downloadAttachmentDocumentFile(item));
        ASSERT_TRUE(path) << filename.toStdString();
        EXPECT_EQ(QFileInfo(*path).absolutePath(), QFileInfo(*notices->workFolder).absoluteFilePath());
        EXPECT_TRUE(path->endsWith("." + extension)) << path->toStdString();
        QFile file(*path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "%PDF-1.4 relay runbook");
    }
    EXPECT_FALSE(QFile::exists(work.filePath("escape")));
}

TEST_F(ZorvAttachmentsTest, TheCsvExportQuotesWhatNeedsItAndFillsMissingCells) {
    cm::AttachmentItem commas;
    commas.setTitle(QStringLiteral("Plans, v2"));
    commas.setFormattedSize(QStringLiteral("2 KB"));
    commas.setFilename(QStringLiteral(" lead.txt"));
    commas.setFormattedLocalCreationDate(QStringLiteral("say \"hi\""));
    const cm::AttachmentItem empty;
    const QByteArray csv = ZorvAttachmentsService::attachmentsCsv({commas, empty});
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    const QList<QByteArray> rows = csv.mid(3).split('\n');
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].endsWith('\r'));
    EXPECT_EQ(rows[1], "\"Plans, v2\",2 KB,\" lead.txt\",\"say \"\"hi\"\"\"\r");
    EXPECT_EQ(rows[2], "Unknown Title,0 Byte,Unknown Filename,Unknown Date");
    EXPECT_EQ(ZorvAttachmentsService::csvField(std::nullopt), QString());
}

TEST_F(ZorvAttachmentsTest, TheExportIsSavedUnderAPlainNameAndNeverReplacesAFile) {
    const QString existing = QDir(*notices->saveFolder).filePath("x_attachments_data.csv");
    QFile keep(existing);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("mine");
    keep.close();
    EXPECT_EQ(wait(ZorvAttachmentsService::exportAttachments(QStringLiteral("../x"), {})), true);
    EXPECT_EQ(notices->proposed.last(), "x_attachments_data.csv");
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "mine");
    QFile exported(QDir(*notices->saveFolder).filePath("x_attachments_data (1).csv"));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_TRUE(exported.readAll().startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(QFile::exists(work.filePath("x_attachments_data.csv")));

    notices->saveFolder.reset();
    EXPECT_FALSE(wait(ZorvAttachmentsService::exportAttachments(QStringLiteral("e"), {})).has_value());
}

} // namespace
} // namespace strovane::test
