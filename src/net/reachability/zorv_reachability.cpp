#include "net/reachability/zorv_reachability.h"

#include "core/log/log_helper.h"
#include "core/time/clock.h"
#include "net/http/http_client.h"
#include "net/transport/dio_client_factory.h"

#include <QUrl>

namespace strovane {

ZorvReachability::ZorvReachability(Clock* clock, Probe probe, QObject* parent)
    : QObject(parent), clock_(clock), probe_(std::move(probe)) {
    if (!probe_) {
        probe_ = [](QString url) {
            return probeServer(std::move(url));
        };
    }
}

ZorvReachability::~ZorvReachability() {
    *alive_ = false;
}

ZorvReachability& ZorvReachability::instance() {
    static auto* tracker = new ZorvReachability();
    return *tracker;
}

Clock& ZorvReachability::clock() const {
    return clock_ ? *clock_ : Clock::system();
}

std::optional<QString> ZorvReachability::serverKey(const QString& url) {
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const QUrl parsed(trimmed, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        return std::nullopt;
    }
    const QString scheme = parsed.scheme().toLower();
    const int port = parsed.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : 0);
    QString path = parsed.path();
    if (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return (scheme + QStringLiteral("://") + parsed.host() + QLatin1Char(':') + QString::number(port) + path).toLower();
}

std::optional<QString> ZorvReachability::keyOf(const QString& applicationId) const {
    for (const auto& [app, key] : keyByApplication_) {
        if (app == applicationId) {
            return key;
        }
    }
    return std::nullopt;
}

bool ZorvReachability::isUnreachable(const std::optional<QString>& applicationId) const {
    if (!applicationId) {
        return false;
    }
    const auto key = keyOf(*applicationId);
    return key && unreachable_.contains(*key);
}

void ZorvReachability::registerServer(const QString& applicationId, const QString& serverUrl) {
    const auto key = serverKey(serverUrl);
    if (applicationId.isEmpty() || !key || disposed_) {
        return;
    }
    const auto previous = keyOf(applicationId);
    if (previous == key) {
        return;
    }
    const bool before = isUnreachable(applicationId);
    bool replaced = false;
    for (auto& entry : keyByApplication_) {
        if (entry.first == applicationId) {
            entry.second = *key;
            replaced = true;
        }
    }
    if (!replaced) {
        keyByApplication_.append({applicationId, *key});
    }
    if (previous) {
        dropKeyIfUnused(*previous);
    }
    if (isUnreachable(applicationId) != before) {
        Q_EMIT changed();
    }
}

void ZorvReachability::dropKeyIfUnused(const QString& key) {
    for (const auto& entry : keyByApplication_) {
        if (entry.second == key) {
            return;
        }
    }
    timers_.remove(key);
    failureCounts_.remove(key);
    lastRecovery_.remove(key);
    if (unreachable_.remove(key) > 0) {
        Q_EMIT changed();
    }
}

void ZorvReachability::forget(const QString& applicationId) {
    const auto key = keyOf(applicationId);
    if (!key) {
        return;
    }
    keyByApplication_.removeIf([&](const auto& e) { return e.first == applicationId; });
    dropKeyIfUnused(*key);
}

void ZorvReachability::markUnreachable(const QString& applicationId, const QString& url) {
    if (applicationId.isEmpty() || deviceOffline() || disposed_) {
        return;
    }
    registerServer(applicationId, url);
    const auto key = keyOf(applicationId);
    if (!key || unreachable_.contains(*key)) {
        return;
    }
    unreachable_.insert(*key, url);
    LogHelper::writeInLog(QStringLiteral("ZORV server is unreachable: ") + url, LogLevel::warning);
    const auto last = lastRecovery_.find(*key);
    if (last != lastRecovery_.end() && last->msecsTo(clock().now()) < 120 * 1000) {
        failureCounts_[*key] = failureCounts_.value(*key, 0) + 1;
    } else {
        failureCounts_[*key] = 0;
    }
    scheduleProbe(*key);
    Q_EMIT changed();
}

void ZorvReachability::scheduleProbe(const QString& key) {
    timers_.remove(key);
    const int step = std::clamp(failureCounts_.value(key, 0), 0, 3);
    std::weak_ptr<bool> alive = alive_;
    timers_.insert(key, clock().schedule(backoff[static_cast<size_t>(step)], [this, alive, key] {
        if (alive.lock() && *alive.lock()) {
            runProbe(key);
        }
    }));
}

QCoro::Task<void> ZorvReachability::runProbe(QString key) {
    auto alive = alive_;
    if (!unreachable_.contains(key)) {
        co_return;
    }
    if (deviceOffline()) {
        scheduleProbe(key);
        co_return;
    }
    bool reachable = false;
    std::optional<QString> probeError;
    try {
        reachable = co_await probe_(unreachable_.value(key));
    } catch (const std::exception& e) {
        probeError = QString::fromUtf8(e.what());
    }
    if (!*alive || disposed_) {
        co_return;
    }
    if (probeError) {
        LogHelper::writeInLog(QStringLiteral("ZORV recovery probe failed for ") + key + QStringLiteral(": ") +
                              *probeError);
    }
    if (!unreachable_.contains(key)) {
        co_return;
    }
    if (reachable) {
        markKeyReachable(key);
        QStringList ids;
        for (const auto& [app, k] : keyByApplication_) {
            if (k == key) {
                ids.append(app);
            }
        }
        for (const QString& id : ids) {
            Q_EMIT recovered(id);
        }
        co_return;
    }
    failureCounts_[key] = failureCounts_.value(key, 0) + 1;
    scheduleProbe(key);
}

void ZorvReachability::markKeyReachable(const QString& key) {
    if (!unreachable_.contains(key)) {
        return;
    }
    unreachable_.remove(key);
    timers_.remove(key);
    lastRecovery_.insert(key, clock().now());
    LogHelper::writeInLog(QStringLiteral("ZORV server is reachable again: ") + key, LogLevel::info);
    Q_EMIT changed();
}

void ZorvReachability::markReachable(const QString& applicationId) {
    if (const auto key = keyOf(applicationId)) {
        markKeyReachable(*key);
    }
}

void ZorvReachability::recheckAll() {
    const QStringList keys = unreachable_.keys();
    for (const QString& key : keys) {
        timers_.remove(key);
        runProbe(key);
    }
}

void ZorvReachability::setCurrentAppId(const std::optional<QString>& id) {
    if (id == currentAppId_) {
        return;
    }
    const bool before = isUnreachable(currentAppId_);
    currentAppId_ = id;
    if (isUnreachable(currentAppId_) != before) {
        Q_EMIT changed();
    }
}

void ZorvReachability::dispose() {
    disposed_ = true;
    timers_.clear();
}

bool ZorvReachability::isUnreachableStatus(int status) {
    return status == 502 || status == 503 || (status >= 520 && status <= 530 && status != 524);
}

bool ZorvReachability::isUnreachableFailure(const TransportFailure& failure) {
    switch (failure.kind) {
    case FailureKind::connectionTimeout:
    case FailureKind::connectionError:
        return true;
    case FailureKind::badResponse:
        return failure.status() && isUnreachableStatus(*failure.status());
    default:
        return false;
    }
}

QCoro::Task<bool> ZorvReachability::probeServer(QString url) {
    QString clean = url;
    if (!clean.endsWith(QLatin1Char('/'))) {
        clean += QLatin1Char('/');
    }
    const QUrl probeUrl(clean, QUrl::StrictMode);
    if (!probeUrl.isValid() || probeUrl.scheme().isEmpty()) {
        co_return false;
    }
    HttpRequest request;
    request.method = "HEAD";
    request.url = probeUrl;
    request.responseType = ResponseType::text;
    std::optional<TransportFailure> failure;
    try {
        const HttpResponse response = co_await DioClientFactory::createUnauthenticatedZorvClient()->fetch(request);
        co_return !response.statusCode || !isUnreachableStatus(*response.statusCode);
    } catch (const TransportFailure& f) {
        failure = f;
    } catch (...) {
        co_return false;
    }
    if (failure->innerAs<ZorvReauthRequiredException>()) {
        co_return failure->response.has_value();
    }
    co_return !isUnreachableFailure(*failure);
}

} // namespace strovane
