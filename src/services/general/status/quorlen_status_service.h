#pragma once

// Whether the maker's cloud is up, read from its public status page when talking to the cloud fails, so that an
// error message can say the cloud is down or under maintenance. One check at a time; answers are kept briefly.

#include "net/net_services.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace strovane {

class Clock;
class HttpClient;

using QuorlenServiceStatus = CloudServiceStatus;
using QuorlenStatusResult = CloudStatusReport;

// "QuorlenServiceStatus.operational" and so on.
QString quorlenServiceStatusText(QuorlenServiceStatus status);

class QuorlenStatusService {
public:
    struct Options {
        // The status page; its summary is read from "api/v2/summary.json" under it.
        QString statusPageUrl = QStringLiteral("https://status.quorlen.com/");
        std::chrono::milliseconds timeout{2000};
        // How long an answer is kept.
        std::chrono::seconds cacheFor{120};
        // Nothing: the system clock.
        Clock* clock = nullptr;
        // Makes the client of one check; nothing: a plain client.
        std::function<std::shared_ptr<HttpClient>()> makeClient;
        // Whether the program is offline (device offline or offline forced); nothing: the stores' offline answer.
        std::function<bool()> isOffline;
    };

    QuorlenStatusService();
    explicit QuorlenStatusService(Options options);
    ~QuorlenStatusService();

    // The process's service, over the stores' notices.
    static QuorlenStatusService& instance();

    // Never fails: network failures give `unreachable`, an unreadable page `operational`.
    QCoro::Task<QuorlenStatusResult> checkCloudStatus();
    static QuorlenStatusResult classifySummary(const std::optional<QJsonObject>& summary);

private:
    class Pending;
    QCoro::Task<QuorlenStatusResult> fetchStatus(std::shared_ptr<HttpClient> client);
    QCoro::Task<void> run();
    Clock& clock() const;

    Options options_;
    std::optional<std::pair<QuorlenStatusResult, QDateTime>> last_;
    std::shared_ptr<Pending> pending_;
};

// The shell bridge's cloud status check answered by the status page.
class StatusPageShellBridge : public ShellBridge {
public:
    explicit StatusPageShellBridge(QuorlenStatusService& service) : service_(service) {}
    QCoro::Task<CloudStatusReport> checkCloudStatus() override;

private:
    QuorlenStatusService& service_;
};

} // namespace strovane
