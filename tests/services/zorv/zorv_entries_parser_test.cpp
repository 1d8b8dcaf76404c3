// Whole entry lists: decoding, the worker pool, decrypt-and-build and the list reads.

#include "services/zorv/zorv_entries_parser.h"
#include "services/zorv/zorv_entries_service.h"
#include "services/zorv/zorv_fixture.h"

#include "core/crypto/crypto_utils.h"

namespace strovane::test {
namespace {

using zorv::ZorvEntriesParser;

const QString kOperations = "3e1f5a7b-9c2d-4e6f-8a0b-1c3d5e7f9a2b";

QByteArray entryJson(int i, const QString& data = QStringLiteral("{\"Name\":\"web\",\"ConnectionType\":1}")) {
    return QJsonDocument(
               QJsonObject{{"id", QString("e-%1").arg(i)},
                           {"data", data},
                           {"metadata", QJsonObject{{"name", QString("entry %1").arg(i)}, {"connectionType", 1}}}})
        .toJson(QJsonDocument::Compact);
}

TEST(ZorvEntriesParserTest, AMalformedElementKeepsTheElementsBeforeIt) {
    LogCapture log;
    const QByteArray list = "[" + entryJson(1) + "," + entryJson(2) + ",{\"id\":7}," + entryJson(4) + "]";
    const auto entries = ZorvEntriesParser::decodeAndParseJson(list);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1].id, "e-2");
    EXPECT_EQ(log.count("ZorvEntriesParser: entry 2 of the list is unreadable"), 1);
}

TEST(ZorvEntriesParserTest, HostileListsGiveWhatCameBeforeTheFault) {
    LogCapture log;
    const QList<std::pair<QByteArray, int>> cases = {
        {"<html>error</html>", 0},
        {"{\"result\":0}", 0},
        {"[", 0},
        {"[" + entryJson(1) + ",", 1},
        {"[" + entryJson(1) + ",42]", 1},
        {"[" + QByteArray(5000, '[') + QByteArray(5000, ']') + "]", 0},
        {"[{\"id\":\"x\",\"metadata\":" + QByteArray(2000, '[') + "}]", 0},
        {"[]", 0},
    };
    for (const auto& [text, kept] : cases) {
        EXPECT_EQ(ZorvEntriesParser::decodeAndParseJson(text).size(), kept) << text.left(40).toStdString();
    }
}

TEST(ZorvEntriesParserTest, ParsingOnTheWorkerPoolGivesTheSameList) {
    QByteArray list = "[";
    for (int i = 0; i < 50; ++i) {
        list += (i ? "," : "") + entryJson(i);
    }
    list += "]";
    const auto entries = wait(ZorvEntriesParser::parseInBackground(list));
    ASSERT_EQ(entries.size(), 50);
    EXPECT_EQ(entries[49].id, "e-49");
}

TEST(ZorvEntriesParserTest, BuildingFromDataTable) {
    LogCapture log;
    biz::Entry entry = ZorvEntriesParser::decodeAndParseJson("[" + entryJson(1) + "]").value(0);
    const auto none = ZorvEntriesParser::buildDecryptedEntryFromResult(entry, std::nullopt);
    ASSERT_TRUE(none.connection);
    const auto empty = ZorvEntriesParser::buildDecryptedEntryFromResult(entry, QString("{}"));
    EXPECT_FALSE(empty.connection);
    const auto good = ZorvEntriesParser::buildDecryptedEntryFromResult(entry, entry.data);
    ASSERT_TRUE(good.connection);
    EXPECT_TRUE(good.connection->metaInformation());
    EXPECT_EQ(good.id, "e-1");
    const auto broken = ZorvEntriesParser::buildDecryptedEntryFromResult(entry, QString("{\"ConnectionType\":\"x\"}"));
    EXPECT_TRUE(broken.connection);
    EXPECT_EQ(log.count("Error parsing connection for entry 'entry 1'"), 1);
}

TEST(ZorvEntriesParserTest, PlainEntriesAreReadDirectlyAndChunksKeepTheOrder) {
    QList<biz::Entry> entries;
    for (int i = 0; i < 37; ++i) {
        entries += ZorvEntriesParser::decodeAndParseJson("[" + entryJson(i) + "]");
    }
    const auto one = ZorvEntriesParser::parseDecryptedEntries(entries, std::nullopt, false, 1);
    const auto four = ZorvEntriesParser::parseDecryptedEntries(entries, std::nullopt, false, 4);
    ASSERT_EQ(one.size(), 37);
    ASSERT_EQ(four.size(), 37);
    for (int i = 0; i < 37; ++i) {
        ASSERT_TRUE(one[i] && four[i]);
        EXPECT_EQ(four[i]->id, QString("e-%1").arg(i));
        EXPECT_TRUE(four[i]->connection && four[i]->connection->metaInformation());
    }
    const auto background = wait(ZorvEntriesParser::parseDecryptedEntriesInBackground(entries, std::nullopt, false));
    EXPECT_EQ(background.size(), 37);
}

TEST(ZorvEntriesParserTest, EncryptedBatchIsAllOrNothing) {
    if (!CryptoUtils::libraryAvailable()) {
        GTEST_SKIP() << "no cryptography library";
    }
    LogCapture log;
    const QByteArray key = CryptoUtils::generateKey(32);
    QList<biz::Entry> entries;
    for (int i = 0; i < 4; ++i) {
        biz::Entry e = ZorvEntriesParser::decodeAndParseJson("[" + entryJson(i) + "]").value(0);
        e.data = CryptoUtils::encryptData(CryptoInput(e.data->toUtf8()), CryptoInput(key));
        entries.append(e);
    }
    const auto fine = ZorvEntriesParser::parseDecryptedEntries(entries, key, true, 2);
    ASSERT_TRUE(fine[3] && fine[3]->connection);
    EXPECT_TRUE(fine[3]->connection->metaInformation());
    entries[2].data = QString("not base64 !!");
    const auto failed = ZorvEntriesParser::parseDecryptedEntries(entries, key, true, 2);
    ASSERT_EQ(failed.size(), 4);
    for (const auto& e : failed) {
        ASSERT_TRUE(e && e->connection);
        EXPECT_FALSE(e->connection->metaInformation()); // empty connection, metadata only
    }
    EXPECT_EQ(log.count("Error in bulk decryption: "), 1);
}

class ZorvEntriesListTest : public ZorvServiceFixture {};

TEST_F(ZorvEntriesListTest, AllEntriesOfAVaultFromTheServer) {
    const appdb::ZorvApplication app = signIn();
    zorv::ZorvEntriesService service;
    const auto entries = wait(service.getAllEntries(kOperations, app));
    EXPECT_EQ(entries.size(), 6);
    const RecordedRequest sent = server.requestsTo("/api/vaults/" + kOperations + "/entries").value(0);
    EXPECT_EQ(sent.queryValues("includeSubFolder"), QStringList{"true"});
    EXPECT_EQ(wait(service.getEntriesWithIsolate(kOperations, app)).size(), 6);
    server.expireAllAccessTokens();
    server.revokeRefreshTokens();
    ZORVHttpRequests::resetForTesting();
    EXPECT_TRUE(wait(service.getAllEntries(kOperations, app)).isEmpty());
    EXPECT_EQ(log.count("getAllEntries: ZORV re-auth required for vault " + kOperations), 1);
}

} // namespace
} // namespace strovane::test
