#include "model/zorv/custom_images.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace strovane::zorv {
namespace {

// A fake server: each page's body by the page asked for, with the pages asked recorded.
struct FakeServer {
    std::function<std::optional<CustomImagePageReply>(int)> answer;
    QList<int> asked;

    CustomImagePageFetch fetch() {
        return [this](int page) -> QCoro::Task<std::optional<CustomImagePageReply>> {
            asked.append(page);
            co_return answer(page);
        };
    }
};

CustomImagePageReply ok(const QString& body) {
    return {200, body.toUtf8()};
}

// A page with one image named after the page.
QString pageOf(int page, const char* paging) {
    return QStringLiteral(R"({%1"data":[{"id":"img%2","name":"n%2","data":"%3"},{"id":"","data":"eA=="},)"
                          R"({"id":"nodata"}]})")
        .arg(QLatin1String(paging))
        .arg(page)
        .arg(QLatin1String(QByteArray("bytes").toBase64()));
}

TEST(ServerCustomImagesTest, FollowsPagesByItsOwnCounter) {
    FakeServer server;
    server.answer = [](int page) {
        return ok(pageOf(page, QStringLiteral(R"("currentPage":%1,"totalPage":3,)").arg(page).toLatin1()));
    };
    const auto images = test::wait(fetchAllCustomImages(QStringLiteral("ds"), server.fetch()));
    EXPECT_EQ(server.asked, (QList<int>{1, 2, 3}));
    ASSERT_EQ(images.size(), 3); // images without id or data are not kept
    EXPECT_EQ(images[0].dataSourceId, "ds");
    EXPECT_EQ(images[2].id, "img3");
    EXPECT_EQ(images[2].name, "n3");
    EXPECT_EQ(images[0].bytes, "bytes");
}

TEST(ServerCustomImagesTest, StopsOnTheFirstRepliesPageCountOrAnEmptyPage) {
    const struct {
        const char* what;
        std::function<QString(int)> body;
        QList<int> asked;
    } cases[] = {
        {"no page numbers", [](int p) { return pageOf(p, ""); }, {1}},
        {"already at the last page", [](int p) { return pageOf(p, R"("currentPage":3,"totalPage":3,)"); }, {1}},
        // A server that never advances: the count of its first reply bounds the loop.
        {"never advances", [](int p) { return pageOf(p, R"("currentPage":1,"totalPage":4,)"); }, {1, 2, 3, 4}},
        {"count grows each page",
         [](int p) { return pageOf(p, QStringLiteral(R"("currentPage":1,"totalPage":%1,)").arg(p + 1).toLatin1()); },
         {1, 2}},
        {"empty page", [](int) { return QStringLiteral(R"({"currentPage":1,"totalPage":1000000,"data":[]})"); }, {1}},
        {"data not a list", [](int) { return QStringLiteral(R"({"currentPage":1,"totalPage":9,"data":{}})"); }, {1}},
    };
    for (const auto& c : cases) {
        FakeServer server;
        server.answer = [&](int page) {
            return ok(c.body(page));
        };
        test::wait(fetchAllCustomImages(QStringLiteral("ds"), server.fetch()));
        EXPECT_EQ(server.asked, c.asked) << c.what;
    }
}

TEST(ServerCustomImagesTest, FailedRepliesKeepWhatWasReadAndMalformedPagesFail) {
    for (const auto& bad : {std::optional<CustomImagePageReply>(), std::optional(CustomImagePageReply{500, "{}"}),
                            std::optional(CustomImagePageReply{200, "not json"})}) {
        FakeServer server;
        server.answer = [&](int page) {
            return page == 1 ? std::optional(ok(pageOf(1, R"("currentPage":1,"totalPage":2,)"))) : bad;
        };
        const auto images = test::wait(fetchAllCustomImages(QStringLiteral("ds"), server.fetch()));
        EXPECT_EQ(images.size(), 1);
        EXPECT_EQ(server.asked, (QList<int>{1, 2}));
    }
    for (const char* body : {R"({"currentPage":"1","data":[]})", R"({"totalPage":2.5,"data":[]})", R"({"data":[1]})",
                             R"({"data":[{"usageCount":"x"}]})"}) {
        FakeServer server;
        server.answer = [&](int) {
            return ok(QString::fromLatin1(body));
        };
        EXPECT_THROW(test::wait(fetchAllCustomImages(QStringLiteral("ds"), server.fetch())), ReadError) << body;
    }
}

} // namespace
} // namespace strovane::zorv
