#include "core/local_auth/biometrics_helper.h"

#include "core/prefs/shared_preferences.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QPromise>
#include <QTimer>

#include <QCoro/QCoroFuture>

namespace strovane {

namespace {

// The prompt in progress, shared by every helper of the process.
std::optional<QFuture<bool>>& pendingPrompt() {
    static std::optional<QFuture<bool>> pending;
    return pending;
}

// Resolves with the facility's answer, or false when the limit passes first (the prompt is then
// withdrawn); a LocalAuthError becomes false, any other error is carried on.
QFuture<bool> answerWithin(const std::shared_ptr<LocalAuthFacility>& facility, const QString& reason,
                           std::chrono::milliseconds limit) {
    auto promise = std::make_shared<QPromise<bool>>();
    auto settled = std::make_shared<bool>(false);
    promise->start();
    const QFuture<bool> result = promise->future();

    QFuture<bool> answer = facility->authenticate(reason);
    auto* watcher = new QFutureWatcher<bool>;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    auto finish = [promise, settled, watcher, timer](std::function<void()> settle) {
        if (*settled) {
            return;
        }
        *settled = true;
        settle();
        promise->finish();
        watcher->deleteLater();
        timer->deleteLater();
    };
    QObject::connect(watcher, &QFutureWatcher<bool>::finished, watcher, [answer, promise, finish]() mutable {
        finish([&] {
            try {
                promise->addResult(answer.resultCount() > 0 && answer.result());
            } catch (const LocalAuthError&) {
                promise->addResult(false);
            } catch (...) {
                promise->setException(std::current_exception());
            }
        });
    });
    QObject::connect(timer, &QTimer::timeout, timer, [facility, promise, finish] {
        finish([&] {
            facility->stopAuthentication();
            promise->addResult(false);
        });
    });
    timer->start(limit);
    watcher->setFuture(answer);
    return result;
}

} // namespace

BiometricsHelper::BiometricsHelper(std::shared_ptr<LocalAuthFacility> facility, SharedPreferences* preferences,
                                   std::function<void(bool)> setSkipLocked, std::function<qint64()> nowMs,
                                   std::chrono::milliseconds promptLimit)
    : facility_(std::move(facility)), preferences_(preferences), setSkipLocked_(std::move(setSkipLocked)),
      nowMs_(nowMs ? std::move(nowMs) : [] { return QDateTime::currentMSecsSinceEpoch(); }), promptLimit_(promptLimit) {
}

std::optional<BiometricType> BiometricsHelper::getBiometricAvailable() {
    const QList<BiometricType> offered = facility_->availableBiometrics();
    for (BiometricType kind : {BiometricType::face, BiometricType::fingerprint, BiometricType::iris,
                               BiometricType::strong, BiometricType::weak}) {
        if (offered.contains(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

BiometricUnavailableReason BiometricsHelper::queryBiometricStatus() {
    return facility_->isDeviceSupported() ? BiometricUnavailableReason::available
                                          : BiometricUnavailableReason::deviceNotSupported;
}

QCoro::Task<bool> BiometricsHelper::promptBiometricSimple(QString reason, bool timeBased) {
    if (auto pending = pendingPrompt()) {
        bool shared = false;
        try {
            shared = co_await *pending;
        } catch (...) {
            shared = false;
        }
        setSkipLocked_(false);
        co_return shared;
    }
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    pendingPrompt() = promise->future();
    bool result = false;
    std::exception_ptr unexpected;
    try {
        setSkipLocked_(true);
        result = co_await runPrompt(std::move(reason), timeBased);
    } catch (...) {
        unexpected = std::current_exception();
        result = false;
    }
    pendingPrompt().reset();
    promise->addResult(result);
    promise->finish();
    setSkipLocked_(false);
    if (unexpected) {
        std::rethrow_exception(unexpected);
    }
    co_return result;
}

QCoro::Task<bool> BiometricsHelper::runPrompt(QString reason, bool timeBased) {
    const std::optional<BiometricType> kind = getBiometricAvailable();
    const qint64 skipUntil = preferences_ ? preferences_->getInt(QLatin1String(lastPromptKey)).value_or(0) : 0;
    if (timeBased && nowMs_() < skipUntil) {
        co_return true;
    }
    if (!kind) {
        co_return false;
    }
    const bool passed = co_await answerWithin(facility_, reason, promptLimit_);
    if (passed && preferences_) {
        preferences_->setInt(QLatin1String(lastPromptKey), nowMs_() + qint64(skipWindow.count()));
    }
    co_return passed;
}

} // namespace strovane
