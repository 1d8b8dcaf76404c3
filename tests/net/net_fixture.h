#pragma once

#include "net/guards/vandry_guards.h"
#include "net/http/http_client.h"
#include "net/reachability/zorv_reachability.h"
#include "net/transport/business_requests.h"
#include "net/transport/dio_client_factory.h"
#include "net/transport/zorv_http_requests.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/net_fakes.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace strovane::test {

// Wires the net layer to fakes for one test and clears every process-wide cache around it.
class NetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ZORVHttpRequests::resetForTesting();
        BusinessRequests::resetForTesting();
        VandryStaleKeyGuard::resetForTesting();
        VandryPromptLoginGuard::resetForTesting();
        reachability = std::make_unique<ZorvReachability>(&clock);
        DioClientFactory::setReachabilityForTesting(reachability.get());
        services.tokenStore = tokens;
        services.applications = apps;
        services.shell = shell;
        services.certificateTrust = trust;
        services.trustPrompt = prompt;
        services.settings.environmentVariable = [this](const QString& name) -> std::optional<QString> {
            auto it = environment.find(name);
            return it == environment.end() ? std::nullopt : std::optional(it->second);
        };
        services.settings.applicationVersion = [] {
            return QStringLiteral("2025.3.4 build 7");
        };
        NetServices::install(services);
    }
    void TearDown() override {
        DioClientFactory::setReachabilityForTesting(nullptr);
        NetServices::install({});
        ZORVHttpRequests::resetForTesting();
        BusinessRequests::resetForTesting();
    }
    // Re-installs after a test changed `services`.
    void reinstall() { NetServices::install(services); }

    FakeClock clock;
    std::unique_ptr<ZorvReachability> reachability;
    std::shared_ptr<MemoryTokenStore> tokens = std::make_shared<MemoryTokenStore>();
    std::shared_ptr<FakeApplications> apps = std::make_shared<FakeApplications>();
    std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
    std::shared_ptr<MemoryCertificateTrust> trust = std::make_shared<MemoryCertificateTrust>();
    std::shared_ptr<ScriptedTrustPrompt> prompt = std::make_shared<ScriptedTrustPrompt>();
    std::map<QString, QString> environment;
    NetServices services;
    LogCapture log;
};

// Runs a task to its end, giving its value or the failure it threw.
template <typename T> struct Result {
    std::optional<T> value;
    std::optional<TransportFailure> failure;
};

template <typename T> Result<T> runCatching(QCoro::Task<T> task) {
    Result<T> out;
    try {
        out.value = wait(std::move(task));
    } catch (const TransportFailure& f) {
        out.failure = f;
    }
    return out;
}

// A task started now whose outcome is read later.
template <typename T> struct Started {
    std::shared_ptr<Result<T>> result = std::make_shared<Result<T>>();
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
};

template <typename T> QCoro::Task<void> driveTask(QCoro::Task<T> task, Started<T> s) {
    try {
        s.result->value = co_await std::move(task);
    } catch (const TransportFailure& f) {
        s.result->failure = f;
    }
    *s.done = true;
}

template <typename T> Started<T> startTask(QCoro::Task<T> task) {
    Started<T> s;
    driveTask(std::move(task), s);
    return s;
}

} // namespace strovane::test
