#include "services/general/status/quorlen_status_service.h"

#include "core/helpers/string_helper.h"
#include "core/log/log_helper.h"
#include "core/time/clock.h"
#include "net/http/http_client.h"
#include "store/store_notices.h"

#include <QCoro/QCoroSignal>
#include <QJsonArray>

namespace strovane {

namespace {

const QString kStatusPageId = QStringLiteral("kf06pmklrpl1");
const QString kCloudGroupId = QStringLiteral("y64tkgprjp6t");

QuorlenStatusResult unreachable() {
    return QuorlenStatusResult{QuorlenServiceStatus::unreachable, {}};
}

} // namespace

// The running check: callers that arrive while it runs wait for its `done`.
class QuorlenStatusService::Pending : public QObject {
    Q_OBJECT

public:
    QuorlenStatusResult result;
    bool finished = false;

signals:
    void done();
};

QString quorlenServiceStatusText(QuorlenServiceStatus status) {
    switch (status) {
    case QuorlenServiceStatus::operational:
        return QStringLiteral("QuorlenServiceStatus.operational");
    case QuorlenServiceStatus::maintenance:
        return QStringLiteral("QuorlenServiceStatus.maintenance");
    case QuorlenServiceStatus::outage:
        return QStringLiteral("QuorlenServiceStatus.outage");
    case QuorlenServiceStatus::unreachable:
        break;
    }
    return QStringLiteral("QuorlenServiceStatus.unreachable");
}

QuorlenStatusService::QuorlenStatusService() = default;

QuorlenStatusService::QuorlenStatusService(Options options) : options_(std::move(options)) {}

QuorlenStatusService::~QuorlenStatusService() = default;

QuorlenStatusService& QuorlenStatusService::instance() {
    static QuorlenStatusService service;
    return service;
}

Clock& QuorlenStatusService::clock() const {
    return options_.clock ? *options_.clock : Clock::system();
}

QCoro::Task<QuorlenStatusResult> QuorlenStatusService::checkCloudStatus() {
    const QDateTime now = clock().now();
    if (last_ && last_->second.msecsTo(now) < qint64(options_.cacheFor.count()) * 1000)
        co_return last_->first;
    try {
        const bool offline =
            options_.isOffline ? options_.isOffline() : StoreNotices::current().isOfflineFor(false, std::nullopt);
        if (offline)
            co_return unreachable();
    } catch (const std::exception&) {
        // Not knowing the offline state is no reason not to look.
    }
    if (!pending_) {
        pending_ = std::make_shared<Pending>();
        run();
    }
    std::shared_ptr<Pending> pending = pending_;
    while (!pending->finished) {
        auto done = qCoro(pending.get(), &Pending::done);
        co_await std::move(done);
    }
    QuorlenStatusResult result = pending->result;
    co_return result;
}

QCoro::Task<void> QuorlenStatusService::run() {
    std::shared_ptr<Pending> pending = pending_;
    std::shared_ptr<HttpClient> client = options_.makeClient ? options_.makeClient() : std::make_shared<HttpClient>();
    auto fetch = fetchStatus(client);
    pending->result = co_await std::move(fetch);
    pending->finished = true;
    if (pending_ == pending)
        pending_.reset();
    emit pending->done();
}

QCoro::Task<QuorlenStatusResult> QuorlenStatusService::fetchStatus(std::shared_ptr<HttpClient> client) {
    QuorlenStatusResult result = unreachable();
    try {
        HttpRequest request;
        QString base = options_.statusPageUrl;
        if (!base.endsWith(u'/'))
            base += u'/';
        request.path = base + QStringLiteral("api/v2/summary.json");
        request.responseType = ResponseType::text;
        request.receiveTimeout = options_.timeout;
        auto send = client->fetch(std::move(request));
        const HttpResponse response = co_await std::move(send);
        if (response.statusCode == 200) {
            const QJsonValue decoded = StringHelper::jsonDecodeSafe(QString::fromUtf8(response.body));
            result =
                classifySummary(decoded.isObject() ? std::optional<QJsonObject>(decoded.toObject()) : std::nullopt);
        }
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("QuorlenStatusService._fetchStatus: ") + QString::fromUtf8(e.what()));
        result = unreachable();
    }
    last_ = std::make_pair(result, clock().now());
    co_return result;
}

QuorlenStatusResult QuorlenStatusService::classifySummary(const std::optional<QJsonObject>& summary) {
    QuorlenStatusResult result{QuorlenServiceStatus::operational, {}};
    if (!summary || !summary->value(QStringLiteral("components")).isArray())
        return result;
    bool allMaintenance = true;
    for (const QJsonValue& value : summary->value(QStringLiteral("components")).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject component = value.toObject();
        const QString id = component.value(QStringLiteral("id")).toVariant().toString();
        const QString group = component.value(QStringLiteral("group_id")).toVariant().toString();
        if (id != kStatusPageId && id != kCloudGroupId && group != kCloudGroupId)
            continue;
        const QString status = component.value(QStringLiteral("status")).toVariant().toString();
        if (status == QLatin1String("operational"))
            continue;
        const QJsonValue name = component.value(QStringLiteral("name"));
        result.components.append(name.isUndefined() || name.isNull() ? id : name.toVariant().toString());
        allMaintenance = allMaintenance && status == QLatin1String("under_maintenance");
    }
    if (!result.components.isEmpty())
        result.status = allMaintenance ? QuorlenServiceStatus::maintenance : QuorlenServiceStatus::outage;
    return result;
}

QCoro::Task<CloudStatusReport> StatusPageShellBridge::checkCloudStatus() {
    auto check = service_.checkCloudStatus();
    co_return co_await std::move(check);
}

} // namespace strovane

#include "quorlen_status_service.moc"
