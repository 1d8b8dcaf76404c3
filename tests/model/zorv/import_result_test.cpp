#include "model/zorv/import_result.h"

#include "support/net_fakes.h"

#include "model/connection/read_error.h"
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace strovane;
using namespace strovane::zorv;

namespace {
QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}
} // namespace

TEST(ZorvImportTqzParametersTest, BodyKeysComeInTheServersOrderWithEntriesAsGiven) {
    ZorvImportTqzParameters body;
    body.importRepositoryId = QStringLiteral("v1");
    body.entries = {{QStringLiteral("e2"), QStringLiteral("Second"), QStringLiteral("{\"a\":1}")},
                    {QStringLiteral("e1"), QStringLiteral("First"), QStringLiteral("{}")}};
    EXPECT_EQ(body.toJson(), QByteArray(R"({"importRepositoryId":"v1","globalParameters":{"duplicationAction":"Add"},)"
                                        R"("contentFormat":"TqzJson","entries":[{"id":"e2","name":"Second",)"
                                        R"("data":"{\"a\":1}"},{"id":"e1","name":"First","data":"{}"}]})"));
}

TEST(ZorvImportResultTest, ListsAreLenientAndSingleValuesStrict) {
    const ZorvImportResult r = ZorvImportResult::fromJson(object(R"({
        "errors": [{"connectionId": "c1", "errorMessage": "own"},
                   {"connectionId": "c2", "result": {"errorMessage": "nested"}},
                   {"connectionId": "c3"}, "text"],
        "warnings": [{"connectionId": "w1", "name": "N", "forbiddenMatches": [
                          {"matchedValue": "a", "verificationMode": 1},
                          {"matchedValue": "b", "verificationMode": 1.0},
                          {"matchedValue": "c", "verificationMode": 0},
                          {"matchedValue": "d", "verificationMode": 2},
                          {"matchedValue": "e"}]},
                     {"connectionId": "w2", "forbiddenMatches": []},
                     {"connectionId": "w3", "forbiddenMatches": "none"}],
        "added": [{"id": "x", "group": "G1"}, {"id": "y", "group": ""}, {"group": "G2"}, "z",
                  {"id": "x", "group": "G3"}],
        "addCount": 2.9, "skipCount": null})"));
    ASSERT_EQ(r.errors.size(), 3);
    EXPECT_EQ(r.errors[0].errorMessage, "own");
    EXPECT_EQ(r.errors[1].errorMessage, "nested");
    EXPECT_FALSE(r.errors[2].errorMessage.has_value());
    ASSERT_EQ(r.warnings.size(), 1);
    QList<bool> exact;
    for (const ZorvImportForbiddenMatch& m : r.warnings[0].forbiddenMatches)
        exact.append(m.isExactMatch);
    EXPECT_EQ(exact, (QList<bool>{true, true, false, false, false}));
    EXPECT_EQ(r.addedGroups, (QHash<QString, QString>{{"x", "G3"}}));
    EXPECT_EQ(r.addCount, 2);
    EXPECT_FALSE(r.skipCount.has_value());

    EXPECT_TRUE(ZorvImportResult::fromJson(object(R"({"errors": {}, "added": "x"})")).errors.isEmpty());
    EXPECT_THROW(ZorvImportResult::fromJson(object(R"({"addCount": "2"})")), cm::ReadError);
    EXPECT_THROW(ZorvImportResult::fromJson(object(R"({"errors": [{"connectionId": 3}]})")), cm::ReadError);
}

TEST(ZorvImportResultTest, ReplyBodiesThatAreNotAcceptedGiveNoneWithTheirLogLine) {
    struct Case {
        const char* body;
        const char* logLine;
    };
    const Case cases[] = {
        {"not json", "ZorvImportResult: unparsable import response body"},
        {"[1, 2]", "ZorvImportResult: unparsable import response body"},
        {R"({"result": 2, "data": {}})", "ZorvImportResult: import rejected, result=2"},
        {R"({"data": {}})", "ZorvImportResult: import rejected, result=0"},
        {R"({"result": 1, "data": []})", "ZorvImportResult: import rejected, result=1"},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        EXPECT_FALSE(ZorvImportResult::fromResponseBody(QString::fromUtf8(c.body)).has_value()) << c.body;
        EXPECT_EQ(log.count(QString::fromUtf8(c.logLine)), 1) << c.body;
    }
    const auto accepted = ZorvImportResult::fromResponseBody(R"({"result": 1, "data": {"addCount": 4}})");
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->addCount, 4);
}
