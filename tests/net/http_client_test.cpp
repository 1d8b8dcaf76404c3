#include "net/http/http_client.h"
#include "net/http/log_text.h"
#include "net/messages/error_message_helper.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace strovane;
using namespace strovane::test;
using namespace std::chrono_literals;

namespace {

struct Outcome {
    std::optional<HttpResponse> response;
    std::optional<TransportFailure> failure;
};

Outcome run(QCoro::Task<HttpResponse> task) {
    Outcome out;
    try {
        out.response = wait(std::move(task));
    } catch (const TransportFailure& f) {
        out.failure = f;
    }
    return out;
}

// Starts a task, lets the event loop run until `until` holds, and keeps the outcome for later.
struct Running {
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
};

QCoro::Task<void> drive(QCoro::Task<HttpResponse> task, Running r) {
    try {
        r.outcome->response = co_await std::move(task);
    } catch (const TransportFailure& f) {
        r.outcome->failure = f;
    }
    *r.done = true;
}

Running start(QCoro::Task<HttpResponse> task) {
    Running r;
    drive(std::move(task), r);
    return r;
}

HttpRequest get(const QUrl& url, ResponseType type = ResponseType::text) {
    HttpRequest r;
    r.url = url;
    r.responseType = type;
    return r;
}

} // namespace

TEST(HttpClientTest, AnswersCarryStatusHeadersAndBody) {
    FakeHttpServer server;
    server.route("GET", "/a", [](const RecordedRequest& r) -> std::optional<FakeResponse> {
        return FakeResponse::json(200, "{\"seen\":\"" + r.headers.value("x-test") + "\"}")
            .header("Set-Cookie", "a=1")
            .header("X-Multi", "one")
            .header("X-Multi", "two");
    });
    auto client = std::make_shared<HttpClient>();
    HttpRequest request = get(server.url("/a"), ResponseType::json);
    request.headers.set(QStringLiteral("X-Test"), QStringLiteral("hello"));
    const Outcome out = run(client->fetch(request));
    ASSERT_TRUE(out.response) << out.failure->toString().toStdString();
    EXPECT_EQ(out.response->statusCode, 200);
    EXPECT_EQ(out.response->data.toObject().value("seen").toString(), "hello");
    EXPECT_EQ(out.response->header("x-multi"), "one, two");
}

TEST(HttpClientTest, StatusValidationTurnsOtherStatusesIntoBadResponse) {
    FakeHttpServer server;
    server.script("GET", "/s", {FakeResponse::text(403, "2"), FakeResponse::text(401, "no")});
    HttpClientOptions options;
    options.validateStatus = HttpClient::acceptsSuccessAnd401;
    auto client = std::make_shared<HttpClient>(options);
    const Outcome forbidden = run(client->fetch(get(server.url("/s"))));
    ASSERT_TRUE(forbidden.failure);
    EXPECT_EQ(forbidden.failure->kind, FailureKind::badResponse);
    ASSERT_TRUE(forbidden.failure->response);
    EXPECT_EQ(forbidden.failure->status(), 403);
    EXPECT_EQ(forbidden.failure->response->text(), "2");
    const Outcome unauthorized = run(client->fetch(get(server.url("/s"))));
    ASSERT_TRUE(unauthorized.response);
    EXPECT_EQ(unauthorized.response->statusCode, 401);

    // Without validation every status is an answer.
    auto open = std::make_shared<HttpClient>();
    EXPECT_EQ(run(open->fetch(get(server.url("/missing")))).response->statusCode, 404);
}

TEST(HttpClientTest, BrokenPeersGiveTypedFailures) {
    struct Case {
        const char* name;
        FakeResponse response;
        ResponseType type;
        FailureKind kind;
        int innerIndex; // index in InnerError
    };
    FakeResponse truncated = FakeResponse::text(200, QByteArray(1000, 'x'));
    truncated.mode = FakeResponse::Mode::truncated;
    FakeResponse closed;
    closed.mode = FakeResponse::Mode::close;
    FakeResponse garbage;
    garbage.mode = FakeResponse::Mode::raw;
    garbage.body = "this is not http\r\n\r\n";
    const std::vector<Case> cases = {
        {"non-json body", FakeResponse::json(200, "{not json"), ResponseType::json, FailureKind::unknown, 7},
        {"truncated body", truncated, ResponseType::text, FailureKind::unknown, 6},
        {"closed before answer", closed, ResponseType::text, FailureKind::connectionError, 5},
        // Qt reads a peer that speaks no HTTP as a connection closed before the answer.
        {"garbage status line", garbage, ResponseType::text, FailureKind::connectionError, 5},
    };
    for (const Case& c : cases) {
        FakeHttpServer server;
        server.route("GET", "/x", [&](const RecordedRequest&) -> std::optional<FakeResponse> { return c.response; });
        auto client = std::make_shared<HttpClient>();
        const Outcome out = run(client->fetch(get(server.url("/x"), c.type)));
        ASSERT_TRUE(out.failure) << c.name;
        EXPECT_EQ(out.failure->kind, c.kind) << c.name << ": " << out.failure->toString().toStdString();
        EXPECT_EQ(static_cast<int>(out.failure->inner.index()), c.innerIndex)
            << c.name << ": " << out.failure->toString().toStdString();
    }
}

TEST(HttpClientTest, JsonTypeKeepsNonJsonContentAsText) {
    FakeHttpServer server;
    server.route("GET", "/t", [](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::text(200, "plain words");
    });
    auto client = std::make_shared<HttpClient>();
    const Outcome out = run(client->fetch(get(server.url("/t"), ResponseType::json)));
    ASSERT_TRUE(out.response);
    EXPECT_EQ(out.response->data.toString(), "plain words");
}

TEST(HttpClientTest, NumberBodiesPrintAsIntegersOnlyWithinSixtyFourBits) {
    const std::pair<double, QString> cases[] = {
        {12.0, "12"},
        {2.5, "2.5"},
        {-9223372036854775808.0, "-9223372036854775808"},
        {9223372036854775808.0, "9.22337e+18"}, // one past the largest 64-bit integer
        {1e300, "1e+300"},
        {-1e300, "-1e+300"},
    };
    for (const auto& [number, text] : cases) {
        HttpResponse response;
        response.data = QJsonValue(number);
        EXPECT_EQ(bodyText(response), text) << number;
    }
}

TEST(HttpClientTest, RefusedConnectionIsConnectionError) {
    auto client = std::make_shared<HttpClient>();
    const Outcome out =
        run(client->fetch(get(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(FakeHttpServer::closedPort())))));
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->kind, FailureKind::connectionError);
    EXPECT_TRUE(out.failure->innerAs<SocketError>());
}

TEST(HttpClientTest, HugeBodiesArriveWholeAndOversizedOnesFail) {
    FakeHttpServer server;
    const QByteArray big(8 * 1024 * 1024, 'z');
    server.route("GET", "/big", [&](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::text(200, big, "application/octet-stream");
    });
    auto client = std::make_shared<HttpClient>();
    const Outcome whole = run(client->fetch(get(server.url("/big"), ResponseType::bytes)));
    ASSERT_TRUE(whole.response);
    EXPECT_EQ(whole.response->body.size(), big.size());

    HttpClientOptions small;
    small.maxResponseBytes = 1024 * 1024;
    auto limited = std::make_shared<HttpClient>(small);
    const Outcome refused = run(limited->fetch(get(server.url("/big"), ResponseType::bytes)));
    ASSERT_TRUE(refused.failure);
    EXPECT_TRUE(refused.failure->innerAs<HttpProtocolError>());
}

TEST(HttpClientTest, RedirectsFollowSameOriginAndDropCredentialsElsewhere) {
    FakeHttpServer origin;
    FakeHttpServer other;
    origin.route("GET", "/start", [](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::redirect(302, "/same");
    });
    origin.route("GET", "/same", [&](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::redirect(302, other.url("/end").toString().toUtf8());
    });
    other.route("GET", "/end",
                [](const RecordedRequest&) -> std::optional<FakeResponse> { return FakeResponse::text(200, "done"); });
    auto client = std::make_shared<HttpClient>();
    HttpRequest request = get(origin.url("/start"));
    request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer secret"));
    request.headers.set(QStringLiteral("Accept"), QStringLiteral("text/plain"));
    const Outcome out = run(client->fetch(request));
    ASSERT_TRUE(out.response) << out.failure->toString().toStdString();
    EXPECT_EQ(out.response->text(), "done");
    EXPECT_EQ(out.response->realUrl, other.url("/end"));
    ASSERT_EQ(origin.requests().size(), 2);
    EXPECT_EQ(origin.requests().at(1).header("authorization"), "Bearer secret");
    ASSERT_EQ(other.requests().size(), 1);
    EXPECT_FALSE(other.requests().at(0).hasHeader("authorization"));
    EXPECT_EQ(other.requests().at(0).header("accept"), "text/plain");
}

TEST(HttpClientTest, RedirectLoopsAndDisabledFollowing) {
    FakeHttpServer server;
    server.route("GET", "/loop", [](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::redirect(302, "/loop");
    });
    auto client = std::make_shared<HttpClient>();
    const Outcome loop = run(client->fetch(get(server.url("/loop"))));
    ASSERT_TRUE(loop.failure);
    EXPECT_EQ(loop.failure->kind, FailureKind::unknown);
    EXPECT_TRUE(loop.failure->innerAs<HttpProtocolError>());
    EXPECT_EQ(server.count("/loop"), 6);

    HttpClientOptions manual;
    manual.followRedirects = false;
    auto probe = std::make_shared<HttpClient>(manual);
    const Outcome seen = run(probe->fetch(get(server.url("/loop"))));
    ASSERT_TRUE(seen.response);
    EXPECT_EQ(seen.response->statusCode, 302);
    EXPECT_EQ(seen.response->header("location"), "/loop");
}

TEST(HttpClientTest, CancelTokenAbortsAndCancelledBeforeSendingNeverLeaves) {
    FakeHttpServer server;
    server.route("GET", "/hold", [](const RecordedRequest&) -> std::optional<FakeResponse> { return std::nullopt; });
    auto client = std::make_shared<HttpClient>();
    HttpRequest request = get(server.url("/hold"));
    request.cancelToken = std::make_shared<CancelToken>();
    Running running = start(client->fetch(request));
    ASSERT_TRUE(server.waitForHeld(1));
    request.cancelToken->cancel();
    spinUntil([&] { return *running.done; });
    ASSERT_TRUE(running.outcome->failure);
    EXPECT_EQ(running.outcome->failure->kind, FailureKind::cancelled);

    const Outcome again = run(client->fetch(request));
    ASSERT_TRUE(again.failure);
    EXPECT_EQ(again.failure->kind, FailureKind::cancelled);
    EXPECT_EQ(server.count(), 1);
}

// Connect, receive: each its own timer, on the injected clock.
TEST(HttpClientTimeoutTest, SilentTlsPeerHitsTheConnectTimeout) {
    FakeHttpServer::Options options;
    options.silent = true;
    FakeHttpServer silent(options);
    FakeClock clock;
    HttpClientOptions clientOptions;
    clientOptions.clock = &clock;
    clientOptions.connectTimeout = 30s;
    clientOptions.receiveTimeout = 60s;
    auto client = std::make_shared<HttpClient>(clientOptions);
    Running running = start(client->fetch(get(QUrl(QStringLiteral("https://127.0.0.1:%1/x").arg(silent.port())))));
    spinUntil([&] { return silent.connectionCount() > 0; });
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents();
    }
    clock.advance(29s);
    EXPECT_FALSE(*running.done);
    clock.advance(1s);
    spinUntil([&] { return *running.done; });
    ASSERT_TRUE(running.outcome->failure);
    EXPECT_EQ(running.outcome->failure->kind, FailureKind::connectionTimeout);
    // The aborted handshake's socket is deleted later: let that happen while the server still exists.
    client.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents();
    }
}

TEST(HttpClientTimeoutTest, ReceiveTimeoutRestartsOnEveryChunk) {
    FakeHttpServer server;
    server.route("GET", "/stall", [](const RecordedRequest&) -> std::optional<FakeResponse> { return std::nullopt; });
    FakeClock clock;
    HttpClientOptions clientOptions;
    clientOptions.clock = &clock;
    clientOptions.receiveTimeout = 60s;
    auto client = std::make_shared<HttpClient>(clientOptions);
    Running running = start(client->fetch(get(server.url("/stall"))));
    ASSERT_TRUE(server.waitForHeld(1));
    // Once the request is out, the connect timer gives way to the receive timer.
    ASSERT_TRUE(spinUntil([&] { return !clock.hasPending(30s) && clock.hasPending(60s); }));
    clock.advance(59s);
    FakeResponse stall = FakeResponse::text(200, QByteArray(100, 'a'));
    stall.mode = FakeResponse::Mode::headersThenStall;
    const int reads = clock.nowReads();
    server.held().at(0)->respond(stall);
    // The headers count as activity: the 60 s start again from here.
    ASSERT_TRUE(spinUntil([&] { return clock.nowReads() > reads; }));
    clock.advance(59s);
    EXPECT_FALSE(*running.done);
    clock.advance(1s);
    spinUntil([&] { return *running.done; });
    ASSERT_TRUE(running.outcome->failure);
    EXPECT_EQ(running.outcome->failure->kind, FailureKind::receiveTimeout);
}

TEST(HttpClientTimeoutTest, PerRequestReceiveTimeoutWins) {
    FakeHttpServer server;
    server.route("GET", "/hold", [](const RecordedRequest&) -> std::optional<FakeResponse> { return std::nullopt; });
    FakeClock clock;
    HttpClientOptions clientOptions;
    clientOptions.clock = &clock;
    clientOptions.receiveTimeout = 60s;
    auto client = std::make_shared<HttpClient>(clientOptions);
    HttpRequest request = get(server.url("/hold"));
    request.receiveTimeout = 120s;
    Running running = start(client->fetch(request));
    ASSERT_TRUE(server.waitForHeld(1));
    ASSERT_TRUE(spinUntil([&] { return clock.hasPending(120s); }));
    clock.advance(119s);
    EXPECT_FALSE(*running.done);
    clock.advance(1s);
    spinUntil([&] { return *running.done; });
    ASSERT_TRUE(running.outcome->failure);
    EXPECT_EQ(running.outcome->failure->kind, FailureKind::receiveTimeout);
}

TEST(HttpClientTlsTest, UntrustedCertificateFailsAsHandshakeAndCallbackCanAccept) {
    FakeHttpServer::Options options;
    options.tls = SelfSignedCertificate::generate();
    FakeHttpServer server(options);
    server.route("GET", "/x", [](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::text(200, "secure");
    });
    auto plain = std::make_shared<HttpClient>();
    const Outcome refused = run(plain->fetch(get(server.url("/x"))));
    ASSERT_TRUE(refused.failure);
    EXPECT_EQ(refused.failure->kind, FailureKind::unknown);
    const auto* tls = refused.failure->innerAs<TlsHandshakeError>();
    ASSERT_TRUE(tls);
    EXPECT_TRUE(tls->osMessage.contains("CERTIFICATE_VERIFY_FAILED"));
    EXPECT_EQ(ErrorMessageHelper::httpError(*refused.failure), "CertificateValidationFailedCheckWithAdministrator");

    QString seenHost;
    QSslCertificate seenCert;
    HttpClientOptions trusting;
    trusting.badCertificateCallback = [&](const QSslCertificate& cert, const QString& host, int) {
        seenHost = host;
        seenCert = cert;
        return cert == server.tls()->certificate;
    };
    auto client = std::make_shared<HttpClient>(trusting);
    const Outcome accepted = run(client->fetch(get(server.url("/x"))));
    ASSERT_TRUE(accepted.response) << accepted.failure->toString().toStdString() << " " << server.count() << " "
                                   << server.connectionCount();
    EXPECT_EQ(accepted.response->text(), "secure");
    EXPECT_EQ(seenHost, "127.0.0.1");
    EXPECT_EQ(seenCert, server.tls()->certificate);
}
