// Cost of our interceptor chain per request against a bare QNetworkAccessManager GET to the same
// loopback server, and how N identical concurrent GETs collapse to one request.

#include "net/auth/token_refresh_helper.h"
#include "net/http/http_client.h"
#include "net/transport/dio_client_factory.h"
#include "net/transport/zorv_http_requests.h"
#include "support/net_fakes.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

namespace {

using namespace strovane;

// A keep-alive HTTP/1.1 responder on 127.0.0.1 that answers every request with a small JSON body.
// Requests may be held (for the collapse measure) and released together.
class LoopbackServer : public QObject {
public:
    LoopbackServer() {
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
            }
        });
        server_.listen(QHostAddress::LocalHost, 0);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    int requests = 0;
    bool hold = false;
    QList<QTcpSocket*> held;

    void releaseAll() {
        for (QTcpSocket* s : std::exchange(held, {})) {
            answer(s);
        }
    }

private:
    void onRead(QTcpSocket* s) {
        QByteArray& buffer = buffers_[s];
        buffer += s->readAll();
        qsizetype end;
        while ((end = buffer.indexOf("\r\n\r\n")) >= 0) {
            buffer.remove(0, end + 4);
            ++requests;
            if (hold) {
                held.append(s);
            } else {
                answer(s);
            }
        }
    }
    static void answer(QTcpSocket* s) {
        static const QByteArray reply =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 27\r\n\r\n"
            "{\"result\":1,\"data\":\"hello\"}";
        s->write(reply);
    }
    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

LoopbackServer& server() {
    static LoopbackServer* s = new LoopbackServer;
    return *s;
}

void installServices() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    auto tokens = std::make_shared<test::MemoryTokenStore>();
    tokens->sets.insert("7", QJsonObject{{"accessToken", test::makeJwt(4102444800)}});
    NetServices services;
    services.tokenStore = tokens;
    NetServices::install(services);
}

void BM_BareQNetworkAccessManagerGet(benchmark::State& state) {
    QNetworkAccessManager nam;
    nam.setProxy(QNetworkProxy::NoProxy);
    const QUrl url(server().base() + "/api/item");
    for (auto _ : state) {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setRawHeader("Authorization", "Bearer token");
        QNetworkReply* reply = nam.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        benchmark::DoNotOptimize(reply->readAll());
        reply->deleteLater();
    }
}
BENCHMARK(BM_BareQNetworkAccessManagerGet)->Unit(benchmark::kMicrosecond);

// The authenticated server client: reachability, certificate trust, bearer token, pre-authentication,
// refresh and error handling around the same GET.
void BM_InterceptorChainGet(benchmark::State& state) {
    installServices();
    const ZorvApplicationInfo app{QStringLiteral("7"), server().base(), std::nullopt};
    auto tokens = NetServices::current().tokenStore;
    auto client = DioClientFactory::createZorvClient(app, tokens, std::make_shared<TokenRefreshHelper>(tokens));
    for (auto _ : state) {
        HttpRequest request;
        request.path = QStringLiteral("/item");
        request.responseType = ResponseType::text;
        benchmark::DoNotOptimize(QCoro::waitFor(client->fetch(request)));
    }
}
BENCHMARK(BM_InterceptorChainGet)->Unit(benchmark::kMicrosecond);

QCoro::Task<void> collect(QCoro::Task<std::optional<ResponseRecord>> task, int* done) {
    co_await std::move(task);
    ++*done;
}

// N identical GETs started together: requests on the wire per batch (counter) and time per batch.
void BM_IdenticalConcurrentGetsCollapse(benchmark::State& state) {
    installServices();
    const ZorvApplicationInfo app{QStringLiteral("7"), server().base(), std::nullopt};
    const QString url = server().base() + "/api/list";
    const int n = static_cast<int>(state.range(0));
    int wire = 0;
    for (auto _ : state) {
        server().hold = true;
        const int before = server().requests;
        int done = 0;
        for (int i = 0; i < n; ++i) {
            collect(ZORVHttpRequests::get(url, {}, {app, true, nullptr}), &done);
        }
        while (server().requests == before) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        server().hold = false;
        server().releaseAll();
        while (done < n) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        wire += server().requests - before;
    }
    state.counters["requests_per_batch"] =
        benchmark::Counter(static_cast<double>(wire) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_IdenticalConcurrentGetsCollapse)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
