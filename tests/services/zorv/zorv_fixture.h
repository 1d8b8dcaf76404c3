#pragma once

#include "core/log/log_helper.h"
#include "net/reachability/zorv_reachability.h"
#include "net/transport/dio_client_factory.h"
#include "net/transport/zorv_http_requests.h"
#include "services/zorv/zorv_local_cache.h"
#include "services/zorv/zorv_request.h"
#include "store/appdb/app_database.h"
#include "store/service/object_box_service.h"
#include "support/fake_clock.h"
#include "support/fake_zorv_server.h"
#include "support/net_fakes.h"
#include "support/temp_home.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace strovane::test {

// Runs the event loop until the condition holds, for at most `limitMs` of real time.
inline bool waitUntil(const std::function<bool()>& condition, int limitMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A task started now whose value is read later.
template <typename T>
QCoro::Task<void> driveTask(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> value, std::shared_ptr<bool> done) {
    *value = co_await std::move(task);
    *done = true;
}

template <typename T> struct StartedTask {
    std::shared_ptr<std::optional<T>> value = std::make_shared<std::optional<T>>();
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
};

template <typename T> StartedTask<T> startTask(QCoro::Task<T> task) {
    StartedTask<T> s;
    driveTask(std::move(task), s.value, s.done);
    return s;
}

// The offline switches of one test.
class TestZorvEnvironment : public zorv::ZorvServiceEnvironment {
public:
    bool isOffline() const override { return offline; }
    bool isZorvOffline(const std::optional<QString>&) const override { return offline || zorvOffline; }
    bool useCacheForZorvReads(const std::optional<QString>&) const override {
        return offline || zorvOffline || cacheReads;
    }
    bool resolveVariablesForApp(const std::optional<QString>&) const override { return resolveVariables; }
    std::optional<QString> currentZorvVaultId() const override { return currentVault; }
    bool searchWordsCombineWithAnd() const override { return andSearch; }
    bool offline = false;
    bool zorvOffline = false;
    bool cacheReads = false;
    bool resolveVariables = true;
    bool andSearch = true;
    std::optional<QString> currentVault;
};

// A cache in memory that records what the services wrote.
class MemoryZorvCache : public zorv::ZorvLocalCache {
public:
    QCoro::Task<std::optional<zorv::DataSourceSettings>> getDataSourceSettings(QString appId) override {
        auto it = settings.find(appId);
        if (it == settings.end()) {
            co_return std::nullopt;
        }
        co_return zorv::DataSourceSettings(*it);
    }
    QCoro::Task<void> putDataSourceSettings(QString appId, zorv::DataSourceSettings s) override {
        settings.insert(appId, s);
        co_return;
    }
    QCoro::Task<std::optional<zorv::ZorvVault>> getVaultById(QString vaultId, std::optional<QString>) override {
        auto it = vaults.find(vaultId);
        if (it == vaults.end()) {
            co_return std::nullopt;
        }
        co_return zorv::ZorvVault(*it);
    }
    QCoro::Task<std::shared_ptr<zorv::PartialConnectionModel>>
    getPartialConnectionTree(QString vaultId, std::optional<QString>) override {
        co_return std::shared_ptr<zorv::PartialConnectionModel>(trees.value(vaultId));
    }
    QCoro::Task<void> putPartialConnection(QString vaultId, std::shared_ptr<zorv::PartialConnectionModel> tree,
                                           std::optional<QString>) override {
        trees.insert(vaultId, tree);
        ++treeWrites;
        co_return;
    }
    QCoro::Task<bool> deletePartialConnectionTree(QString vaultId, std::optional<QString>) override {
        co_return trees.remove(vaultId) > 0;
    }
    QCoro::Task<void> deleteEntriesAndChildren(QString vaultId, QStringList ids, std::optional<QString>) override {
        deletedEntries[vaultId] += ids;
        co_return;
    }

    QCoro::Task<void> putVault(zorv::ZorvVault vault, std::optional<QString>, bool updateMasterPassword) override {
        zorv::ZorvVault stored = vault;
        if (!updateMasterPassword && vaults.contains(vault.id.value_or(QString()))) {
            stored.masterPassword = vaults.value(vault.id.value_or(QString())).masterPassword;
        }
        vaults.insert(vault.id.value_or(QString()), stored);
        co_return;
    }

    QHash<QString, zorv::DataSourceSettings> settings;
    QHash<QString, zorv::ZorvVault> vaults;
    QHash<QString, std::shared_ptr<zorv::PartialConnectionModel>> trees;
    QHash<QString, QStringList> deletedEntries;
    int treeWrites = 0;
};

// A fresh home, application database, fake Zorv server and wiring per test. `signIn()` registers the
// server as the current data source with a valid token set.
class ZorvServiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        appdb::AppDatabase::resetForTesting();
        ZORVHttpRequests::resetForTesting();
        reachability = std::make_unique<ZorvReachability>(&clock);
        DioClientFactory::setReachabilityForTesting(reachability.get());
        services.tokenStore = tokens;
        services.applications = apps;
        services.shell = std::make_shared<FakeShell>();
        services.settings.environmentVariable = [this](const QString& name) -> std::optional<QString> {
            auto it = environment.find(name);
            return it == environment.end() ? std::nullopt : std::optional(it->second);
        };
        services.settings.applicationVersion = [] {
            return QStringLiteral("2025.3.4 build 7");
        };
        NetServices::install(services);
        zorv::ZorvServiceEnvironment::install(env);
        zorv::ZorvLocalCache::install(cache);
    }
    void TearDown() override {
        wait(ObjectBoxService::closeAll());
        zorv::ZorvLocalCache::install(nullptr);
        zorv::ZorvServiceEnvironment::install(nullptr);
        DioClientFactory::setReachabilityForTesting(nullptr);
        NetServices::install({});
        ZORVHttpRequests::resetForTesting();
        appdb::AppDatabase::resetForTesting();
    }

    appdb::ZorvApplication signIn() {
        const FakeZorvServer::Tokens t = server.issueTokens();
        appdb::ZorvApplication row;
        row.id = QStringLiteral("6d1f0e2a-5b3c-4d7e-9f80-a1b2c3d4e5f6");
        row.serverUrl = server.baseUrl();
        row.serverName = QStringLiteral("Harbour Demo");
        row.name = QStringLiteral("Harbour Demo");
        row.userID = server.userId();
        row.isCurrent = 1;
        appdb::AppDatabase db;
        EXPECT_TRUE(wait(db.createZorvApplication(row)));
        EXPECT_TRUE(wait(db.setSelectedApplicationContext(*row.id, *row.serverUrl, *row.userID, 3)));
        tokens->sets.insert(
            *row.id,
            QJsonObject{{"accessToken", t.accessToken}, {"refreshToken", t.refreshToken}, {"idToken", t.idToken}});
        ZorvApplicationInfo info;
        info.id = row.id;
        info.serverUrl = row.serverUrl;
        apps->servers = {info};
        environment[QStringLiteral("zorv_token_url")] = server.refreshPath;
        return row;
    }

    TempHome home;
    LogCapture log;
    FakeClock clock;
    std::unique_ptr<ZorvReachability> reachability;
    std::shared_ptr<MemoryTokenStore> tokens = std::make_shared<MemoryTokenStore>();
    std::shared_ptr<FakeApplications> apps = std::make_shared<FakeApplications>();
    std::shared_ptr<TestZorvEnvironment> env = std::make_shared<TestZorvEnvironment>();
    std::shared_ptr<MemoryZorvCache> cache = std::make_shared<MemoryZorvCache>();
    std::map<QString, QString> environment{
        {QStringLiteral("zorv_client_id"), QStringLiteral("strovane")},
        {QStringLiteral("zorv_scopes"), QStringLiteral("openid offline_access")},
        {QStringLiteral("zorv_grant_type"), QStringLiteral("urn:ietf:params:oauth:grant-type:device_code")}};
    NetServices services;
    FakeZorvServer server;
};

} // namespace strovane::test
