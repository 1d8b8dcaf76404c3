// The request routine, PATCH and multipart requests, and what the fake server records.

#include "net/http/transport_failure.h"
#include "services/zorv/zorv_fixture.h"
#include "services/zorv/zorv_service.h"

namespace strovane::test {
namespace {

using zorv::ZorvRequest;
using Fault = FakeZorvServer::Fault;

class ZorvRequestTest : public ZorvServiceFixture {};

TEST_F(ZorvRequestTest, UrlsJoinWithOneSlashAndEncodeValuesButNotIdentifiers) {
    EXPECT_EQ(ZorvRequest::url("https://zorv.example/", "/api/vaults"), "https://zorv.example/api/vaults");
    EXPECT_EQ(ZorvRequest::url("https://zorv.example", "api/vaults"), "https://zorv.example/api/vaults");
    EXPECT_EQ(ZorvRequest::encode("3e1f5a7b-9c2d-4e6f-8a0b-1c3d5e7f9a2b"), "3e1f5a7b-9c2d-4e6f-8a0b-1c3d5e7f9a2b");
    EXPECT_EQ(ZorvRequest::encode("a&b=c/d e#"), "a%26b%3Dc%2Fd%20e%23");
}

TEST_F(ZorvRequestTest, EnvelopeReadingGivesDataOnlyForResultOneWithData) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        bool usable;
    } cases[] = {
        {"success", 200, R"({"result":1,"data":{"a":1}})", true},
        {"result zero", 200, R"({"result":0,"data":{"a":1}})", false},
        {"result as text", 200, R"({"result":"1","data":{"a":1}})", false},
        {"data null", 200, R"({"result":1,"data":null})", false},
        {"data missing", 200, R"({"result":1})", false},
        {"html page", 200, "<html><body>Gateway</body></html>", false},
        {"a JSON array", 200, "[1,2]", false},
        {"status 201", 201, R"({"result":1,"data":{"a":1}})", false},
    };
    for (const Case& c : cases) {
        zorv::ZorvReply reply;
        ResponseRecord record;
        record.statusCode = c.status;
        record.bodyBytes = c.body;
        reply.record = record;
        EXPECT_EQ(reply.data().has_value(), c.usable) << c.name;
    }
    EXPECT_FALSE(zorv::ZorvReply().data());
    EXPECT_EQ(zorv::ZorvReply().logBody(), "null");
}

TEST_F(ZorvRequestTest, LoggedBodiesAreCapped) {
    const QString huge(100000, QLatin1Char('x'));
    EXPECT_LT(ZorvRequest::capped(huge).size(), 600);
    EXPECT_EQ(ZorvRequest::capped("short"), "short");
}

TEST_F(ZorvRequestTest, ReauthIsRecognisedByItselfAndInsideTheClientsFailure) {
    EXPECT_TRUE(ZorvRequest::isReauth(std::make_exception_ptr(ZorvReauthRequiredException("app"))));
    EXPECT_TRUE(ZorvRequest::isReauth(
        std::make_exception_ptr(TransportFailure(nullptr, FailureKind::unknown, ZorvReauthRequiredException("app")))));
    EXPECT_FALSE(ZorvRequest::isReauth(
        std::make_exception_ptr(TransportFailure(nullptr, FailureKind::connectionError, SocketError{"refused"}))));
    EXPECT_FALSE(ZorvRequest::isReauth(std::make_exception_ptr(std::runtime_error("other"))));
}

TEST_F(ZorvRequestTest, AnExpiredSessionThatCannotBeRenewedReachesTheServicesAsReauth) {
    const appdb::ZorvApplication app = signIn();
    server.expireAllAccessTokens();
    server.revokeRefreshTokens();
    ZorvGetOptions options;
    options.app = ZorvRequest::info(app);
    const zorv::ZorvReply reply = wait(ZorvRequest::get(ZorvRequest::url(app, "api/private-instance-information"),
                                                        ZorvRequest::jsonHeaders(), options));
    EXPECT_TRUE(reply.reauthRequired);
    EXPECT_FALSE(reply.record);
}

TEST_F(ZorvRequestTest, AnExpiredAccessTokenIsRefreshedAtTheConfiguredPath) {
    const appdb::ZorvApplication app = signIn();
    server.expireAllAccessTokens();
    const auto info = wait(zorv::ZORVService::getPrivateServerInformation(app));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value("userCount").toInt(), 3);
    EXPECT_EQ(server.count("/" + server.refreshPath), 1);
    EXPECT_EQ(server.requestsTo("/" + server.refreshPath).value(0).formValues("grant_type"),
              QStringList{"refresh_token"});
}

TEST_F(ZorvRequestTest, RequestsWithoutBearerTokenAreRefused) {
    const auto reply = wait(ZORVHttpRequests::get(server.url("/api/vaults").toString(), {}, {std::nullopt, false, {}}));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->statusCode, 401);
}

TEST_F(ZorvRequestTest, HeaderNamesAreRecordedInTheirExactCase) {
    const appdb::ZorvApplication app = signIn();
    HttpHeaders headers = ZorvRequest::jsonHeaders();
    headers.set("x-Request-Name", "SendMessage");
    wait(ZORVHttpRequests::post(ZorvRequest::url(app, "api/secure-messages"), "{}", headers,
                                {ZorvRequest::info(app), nullptr, false, std::nullopt}));
    HttpHeaders upper = ZorvRequest::jsonHeaders();
    upper.set("X-Request-Name", "SendFile");
    wait(ZORVHttpRequests::post(ZorvRequest::url(app, "api/secure-messages"), "{}", upper,
                                {ZorvRequest::info(app), nullptr, false, std::nullopt}));
    const auto sent = server.requestsTo("/api/secure-messages");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[0].hasExactHeader("x-Request-Name"));
    EXPECT_FALSE(sent[0].hasExactHeader("X-Request-Name"));
    EXPECT_TRUE(sent[1].hasExactHeader("X-Request-Name"));
    EXPECT_FALSE(sent[1].hasExactHeader("x-Request-Name"));
    EXPECT_EQ(sent[0].header("x-request-name"), "SendMessage");
}

TEST_F(ZorvRequestTest, PatchSendsTheCallersContentTypeInEitherSpellingElseJson) {
    const appdb::ZorvApplication app = signIn();
    server.serveEnvelope("PATCH", "/api/notifications/read", true);
    const QString uri = ZorvRequest::url(app, "api/notifications/read");
    const auto a = wait(ZORVHttpRequests::patch(uri, "\"\"", {{"Content-Type", "text/plain"}}, ZorvRequest::info(app)));
    const auto b = wait(ZORVHttpRequests::patch(uri, "\"\"", {}, ZorvRequest::info(app)));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->statusCode, 200);
    const auto sent = server.requestsTo("/api/notifications/read");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].method, "PATCH");
    EXPECT_EQ(sent[0].header("content-type"), "text/plain");
    EXPECT_EQ(sent[1].header("content-type"), "application/json");
    EXPECT_EQ(sent[1].body, "\"\"");
}

TEST_F(ZorvRequestTest, PatchFailuresAnswerNothingWithOneLogLine) {
    const appdb::ZorvApplication app = signIn();
    server.setFault("PATCH", "/api/x", Fault{Fault::Kind::status, 500, {}});
    EXPECT_FALSE(wait(ZORVHttpRequests::patch(ZorvRequest::url(app, "api/x"), "", {}, ZorvRequest::info(app))));
    EXPECT_EQ(log.count("ZORVHttpRequests.patch error: "), 1);
}

TEST_F(ZorvRequestTest, MultipartSendsRepeatedFieldsInOrderAndOneAttachment) {
    const appdb::ZorvApplication app = signIn();
    server.serveEnvelope("POST", "/api/send", QJsonObject{{"id", "s1"}});
    const QString uri = ZorvRequest::url(app, "api/send");
    const auto withFile = wait(ZORVHttpRequests::postMultipartRequest(
        uri, {{"accept", "application/json"}}, {{"recipient", "a@x"}, {"recipient", "b@x"}, {"note", "hi \"there\""}},
        ZorvFilePart{QByteArray("\x00\x01secret", 8), "report.pdf"}));
    const auto fieldsOnly = wait(ZORVHttpRequests::postMultipartRequest(uri, {}, {{"recipient", "a@x"}}, std::nullopt));
    ASSERT_TRUE(withFile && fieldsOnly);
    EXPECT_EQ(withFile->statusCode, 200);
    EXPECT_TRUE(withFile->body().contains("\"s1\""));
    const auto sent = server.requestsTo("/api/send");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[0].header("content-type").startsWith("multipart/form-data; boundary="));
    const auto parts = sent[0].multipartParts();
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0].name, "recipient");
    EXPECT_EQ(parts[0].content, "a@x");
    EXPECT_EQ(parts[1].content, "b@x");
    EXPECT_EQ(parts[2].name, "note");
    EXPECT_EQ(parts[3].name, "Attachment");
    EXPECT_EQ(parts[3].fileName, "report.pdf");
    EXPECT_EQ(parts[3].content, QByteArray("\x00\x01secret", 8));
    const auto second = sent[1].multipartParts();
    ASSERT_EQ(second.size(), 1);
    EXPECT_TRUE(second[0].fileName.isEmpty());
}

TEST_F(ZorvRequestTest, MultipartFailureAnswersNothingAndLogs) {
    const appdb::ZorvApplication app = signIn();
    server.setFault("POST", "/api/send", Fault{Fault::Kind::truncate, 200, {}});
    EXPECT_FALSE(wait(ZORVHttpRequests::postMultipartRequest(ZorvRequest::url(app, "api/send"), {}, {{"a", "b"}})));
    EXPECT_EQ(log.count("ZORVHttpRequests.postMultipartRequest error: "), 1);
}

TEST_F(ZorvRequestTest, FakeServerRecordsRepeatedQueryKeysAndFormFields) {
    const appdb::ZorvApplication app = signIn();
    server.serveEnvelope("GET", "/api/search", QJsonArray{});
    wait(ZORVHttpRequests::get(ZorvRequest::url(app, "api/search?vaultIds=a&vaultIds=b%20c"), {},
                               {ZorvRequest::info(app), true, {}}));
    EXPECT_EQ(server.requestsTo("/api/search").value(0).queryValues("vaultIds"), (QStringList{"a", "b c"}));
    wait(zorv::ZORVService::connectDevice(server.baseUrl()));
    const RecordedRequest device = server.requestsTo("/api/connect/device").value(0);
    EXPECT_EQ(device.formValues("scope"), QStringList{"openid offline_access"});
    EXPECT_EQ(device.formValues("client_id"), QStringList{"strovane"});
}

} // namespace
} // namespace strovane::test
