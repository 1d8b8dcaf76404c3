// What the Entra pre-authentication step costs a server request once the registry is loaded:
// sessionFor and accessToken answered from memory, against a loopback GET through the server
// client's interceptor chain in the same run.

#include "core/secure_storage/protected_json_file_map_storage.h"
#include "core/secure_storage/secure_storage_backend.h"
#include "core/secure_storage/strovane_secure_storage.h"
#include "core/secure_storage/token_storage_helper.h"
#include "net/auth/entra/entra_pre_auth_session.h"
#include "net/auth/token_refresh_helper.h"
#include "net/http/http_client.h"
#include "net/transport/dio_client_factory.h"
#include "platform/data_protection/data_protector.h"
#include "support/net_fakes.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace strovane;

// Answers every request on a keep-alive connection with a small JSON body.
class LoopbackServer : public QObject {
public:
    LoopbackServer() {
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    QByteArray& buffer = buffers_[s];
                    buffer += s->readAll();
                    qsizetype end;
                    while ((end = buffer.indexOf("\r\n\r\n")) >= 0) {
                        buffer.remove(0, end + 4);
                        s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 27\r\n\r\n"
                                 "{\"result\":1,\"data\":\"hello\"}");
                    }
                });
            }
        });
        server_.listen(QHostAddress::LocalHost, 0);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

private:
    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

struct World {
    LoopbackServer server;
    QTemporaryDir home;
    std::shared_ptr<TokenStorageHelper> storage;
    std::shared_ptr<test::FakeApplications> applications = std::make_shared<test::FakeApplications>();
    std::shared_ptr<EntraPreAuthStore> store;
    std::shared_ptr<test::MemoryTokenStore> serverTokens = std::make_shared<test::MemoryTokenStore>();
    ZorvApplicationInfo app;

    World() {
        auto keyFile = std::make_shared<KeyFileKeySource>(home.path() + QStringLiteral("/key"));
        auto protector = std::make_shared<DataProtector>(nullptr, keyFile);
        auto file = std::make_shared<ProtectedJsonFileMapStorage>(home.path() + QStringLiteral("/store"), protector);
        storage = std::make_shared<TokenStorageHelper>(std::make_shared<StrovaneSecureStorage>(
            std::make_shared<SecureStorageBackend>(file, std::make_shared<NullLegacySecureStore>())));
        app = ZorvApplicationInfo{QStringLiteral("7"), server.base(), std::nullopt};
        app.preAuthTenantId = QStringLiteral("contoso.onmicrosoft.com");
        app.preAuthClientId = QStringLiteral("client-1");
        // Unrelated data sources before it, as on a machine with several servers.
        for (int i = 0; i < 20; ++i) {
            ZorvApplicationInfo other{QString::number(100 + i), QStringLiteral("https://zorv%1.example.com").arg(i),
                                      std::nullopt};
            other.preAuthTenantId = app.preAuthTenantId;
            other.preAuthClientId = app.preAuthClientId;
            applications->servers.append(other);
        }
        applications->servers.append(app);
        const EntraTokens tokens{test::makeJwt(4102444800), QStringLiteral("refresh"), std::nullopt,
                                 QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC), QStringLiteral("ada@x")};
        storage->savePreAuthTokens(QStringLiteral("7"), tokens.toStorage());
        EntraPreAuthStore::Dependencies dependencies;
        dependencies.applications = [apps = applications] {
            return std::shared_ptr<ApplicationDirectory>(apps);
        };
        dependencies.tokenStorage = [s = storage] {
            return s;
        };
        store = std::make_shared<EntraPreAuthStore>(dependencies);
        serverTokens->sets.insert(QStringLiteral("7"), QJsonObject{{"accessToken", test::makeJwt(4102444800)}});
    }

    void install(bool withPreAuth) {
        NetServices services;
        services.tokenStore = serverTokens;
        services.applications = applications;
        if (withPreAuth) {
            services.preAuth = store;
        }
        NetServices::install(services);
    }
};

World& world() {
    static World* w = new World;
    return *w;
}

QCoro::Task<qsizetype> preAuthStep(std::shared_ptr<EntraPreAuthStore> store, QUrl url) {
    const std::shared_ptr<PreAuthSession> session = co_await store->sessionFor(url);
    if (!session) {
        co_return -1;
    }
    const std::optional<QString> token = co_await session->accessToken();
    co_return token ? token->size() : -1;
}

// The pre-authentication step of one request after the first load: a lookup and a token from memory.
void BM_EntraSessionForAndAccessToken(benchmark::State& state) {
    World& w = world();
    const QUrl url(w.server.base() + QStringLiteral("/api/item"));
    if (QCoro::waitFor(preAuthStep(w.store, url)) <= 0) { // the first load reads the database
        state.SkipWithError("no pre-authentication session");
        return;
    }
    const int reads = w.applications->allServerReads;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QCoro::waitFor(preAuthStep(w.store, url)));
    }
    state.counters["database_reads"] = benchmark::Counter(w.applications->allServerReads - reads);
}
BENCHMARK(BM_EntraSessionForAndAccessToken)->Unit(benchmark::kMicrosecond);

void chainGet(benchmark::State& state, bool withPreAuth) {
    World& w = world();
    w.install(withPreAuth);
    auto client =
        DioClientFactory::createZorvClient(w.app, w.serverTokens, std::make_shared<TokenRefreshHelper>(w.serverTokens));
    for (auto _ : state) {
        HttpRequest request;
        request.path = QStringLiteral("/item");
        request.responseType = ResponseType::text;
        benchmark::DoNotOptimize(QCoro::waitFor(client->fetch(request)));
    }
}

// The same GET through the authenticated server client, without and with the pre-authentication step.
void BM_ServerChainGet(benchmark::State& state) {
    chainGet(state, false);
}
BENCHMARK(BM_ServerChainGet)->Unit(benchmark::kMicrosecond);

void BM_ServerChainGetWithEntraPreAuth(benchmark::State& state) {
    chainGet(state, true);
}
BENCHMARK(BM_ServerChainGetWithEntraPreAuth)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
