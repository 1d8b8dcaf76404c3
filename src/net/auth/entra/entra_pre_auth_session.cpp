#include "net/auth/entra/entra_pre_auth_session.h"

#include "core/log/log_helper.h"
#include "core/secure_storage/strovane_secure_storage.h"
#include "core/secure_storage/token_storage_helper.h"
#include "core/time/clock.h"
#include "net/auth/entra/entra_challenge.h"
#include "net/auth/entra/entra_platform.h"
#include "net/auth/entra/entra_pre_auth_login.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

namespace strovane {

using namespace std::chrono_literals;

namespace {

std::shared_ptr<TokenStorageHelper> newTokenStorage() {
    return std::make_shared<TokenStorageHelper>(std::make_shared<StrovaneSecureStorage>());
}

QString claimText(const QJsonValue& value) {
    if (value.isString()) {
        return value.toString();
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (value.isDouble()) {
        return value.toVariant().toString();
    }
    if (value.isArray()) {
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    }
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

QCoro::Task<void> readRows(std::shared_ptr<ApplicationDirectory> applications,
                           SharedResult<QList<ZorvApplicationInfo>> rows) {
    try {
        QList<ZorvApplicationInfo> read = co_await applications->getAllZorvApplications();
        rows.complete(std::move(read));
    } catch (...) {
        rows.completeWithError(std::current_exception());
    }
}

} // namespace

EntraPreAuthSession::EntraPreAuthSession(std::optional<QString> applicationId, EntraPreAuthConfig config,
                                         std::shared_ptr<TokenStorageHelper> tokenStorage, Clock* clock)
    : applicationId_(std::move(applicationId)), config_(std::move(config)),
      tokenStorage_(tokenStorage ? std::move(tokenStorage) : newTokenStorage()), clock_(clock) {}

Clock& EntraPreAuthSession::clock() const {
    return clock_ ? *clock_ : EntraPlatform::current().clockOrDefault();
}

QString EntraPreAuthSession::host() const {
    return QUrl(config_.serverUrl).host().toLower();
}

QCoro::Task<void> EntraPreAuthSession::loadPersistedTokens() {
    if (!hasApplicationId()) {
        co_return;
    }
    try {
        tokens_ = EntraTokens::fromStorage(tokenStorage_->getPreAuthTokens(*applicationId_));
    } catch (const std::exception& error) {
        // One damaged set must not keep the other servers' sessions from loading.
        tokens_.reset();
        LogHelper::writeInLog(QStringLiteral("EntraPreAuthSession - the stored tokens of ") + *applicationId_ +
                              QStringLiteral(" do not read and are ignored: ") + QString::fromUtf8(error.what()));
    }
    invalidated_ = false;
}

QCoro::Task<std::optional<QString>> EntraPreAuthSession::accessToken() {
    if (tokens_ && !invalidated_ && !tokens_->needsRefresh(clock().now())) {
        co_return QString(tokens_->accessToken); // a copy: QCoro moves from what it returns
    }
    const PendingTokens pending = refresh();
    const std::optional<EntraTokens> fresh = co_await pending;
    if (!fresh) {
        co_return std::nullopt;
    }
    co_return fresh->accessToken;
}

EntraPreAuthSession::PendingTokens EntraPreAuthSession::refresh() {
    if (refreshInFlight_) {
        return *refreshInFlight_;
    }
    PendingTokens pending;
    if (refreshBlockedUntil_ && clock().now() < *refreshBlockedUntil_) {
        pending.complete(std::nullopt);
        return pending;
    }
    refreshInFlight_ = pending;
    runRefresh(shared_from_this(), pending);
    return pending;
}

QCoro::Task<void> EntraPreAuthSession::runRefresh(std::shared_ptr<EntraPreAuthSession> self, PendingTokens pending) {
    std::optional<EntraTokens> fresh;
    try {
        fresh = co_await self->performRefresh();
    } catch (const std::exception& error) {
        LogHelper::writeInLog(QStringLiteral("EntraPreAuthSession - refresh error: ") +
                              QString::fromUtf8(error.what()));
    }
    if (self->refreshInFlight_ && *self->refreshInFlight_ == pending) {
        self->refreshInFlight_.reset();
    }
    pending.complete(std::move(fresh));
}

QCoro::Task<std::optional<EntraTokens>> EntraPreAuthSession::performRefresh() {
    if (!tokens_) {
        co_return std::nullopt;
    }
    const EntraTokens current = *tokens_;
    std::optional<EntraTokens> fresh = co_await EntraPreAuthLogin::refresh(config_, current);
    if (fresh) {
        const EntraTokens adopted = *fresh;
        co_await adopt(adopted);
        co_return fresh;
    }
    refreshBlockedUntil_ = clock().now().addSecs(5);
    LogHelper::writeInLog(QStringLiteral("EntraPreAuthSession - silent refresh failed for ") + host() +
                          QStringLiteral("; interactive sign-in required"));
    co_return std::nullopt;
}

QCoro::Task<void> EntraPreAuthSession::adopt(EntraTokens tokens) {
    tokens_ = std::move(tokens);
    invalidated_ = false;
    refreshBlockedUntil_.reset();
    persist();
    co_return;
}

QCoro::Task<void> EntraPreAuthSession::attachApplication(QString applicationId) {
    applicationId_ = std::move(applicationId);
    persist();
    co_return;
}

QCoro::Task<void> EntraPreAuthSession::forgetTokens() {
    tokens_.reset();
    invalidated_ = false;
    if (hasApplicationId()) {
        tokenStorage_->deletePreAuthTokens(*applicationId_);
    }
    co_return;
}

void EntraPreAuthSession::persist() {
    if (hasApplicationId() && tokens_) {
        tokenStorage_->savePreAuthTokens(*applicationId_, tokens_->toStorage());
    }
}

QString EntraPreAuthSession::tokenDiagnostic() const {
    QString audience;
    if (!tokens_) {
        audience = QStringLiteral("unknown");
    } else if (const std::optional<QJsonObject> payload = EntraPlatform::current().decode(tokens_->accessToken)) {
        const QJsonValue aud = payload->value(QStringLiteral("aud"));
        audience = aud.isUndefined() || aud.isNull() ? QStringLiteral("absent") : claimText(aud);
    } else {
        audience = QStringLiteral("opaque token");
    }
    return QStringLiteral("audience ") + audience + QStringLiteral(", requested scope ") + config_.impersonationScope();
}

EntraPreAuthStore::EntraPreAuthStore() : EntraPreAuthStore(Dependencies{}) {}

EntraPreAuthStore::EntraPreAuthStore(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

std::shared_ptr<EntraPreAuthStore> EntraPreAuthStore::instance() {
    static const std::shared_ptr<EntraPreAuthStore> store = std::make_shared<EntraPreAuthStore>();
    return store;
}

Clock& EntraPreAuthStore::clock() const {
    return dependencies_.clock ? *dependencies_.clock : EntraPlatform::current().clockOrDefault();
}

std::optional<QString> EntraPreAuthStore::hostOf(const QString& address) {
    const QUrl url(address, QUrl::TolerantMode);
    const QString host = url.host().toLower();
    if (!url.isValid() || host.isEmpty()) {
        return std::nullopt;
    }
    return host;
}

std::shared_ptr<EntraPreAuthSession> EntraPreAuthStore::makeSession(std::optional<QString> applicationId,
                                                                    EntraPreAuthConfig config) const {
    std::shared_ptr<TokenStorageHelper> storage =
        dependencies_.tokenStorage ? dependencies_.tokenStorage() : newTokenStorage();
    return std::make_shared<EntraPreAuthSession>(std::move(applicationId), std::move(config), std::move(storage),
                                                 dependencies_.clock);
}

QCoro::Task<std::shared_ptr<PreAuthSession>> EntraPreAuthStore::sessionFor(QUrl url) {
    const QString host = url.host().toLower();
    if (host.isEmpty()) {
        co_return std::shared_ptr<PreAuthSession>();
    }
    if (!sessions_.contains(host) && !loaded_) {
        co_await waitForLoad();
    }
    co_return std::shared_ptr<PreAuthSession>(sessions_.value(host));
}

QCoro::Task<std::shared_ptr<EntraPreAuthSession>> EntraPreAuthStore::entraSessionFor(QUrl url) {
    const QString host = url.host().toLower();
    if (host.isEmpty()) {
        co_return std::shared_ptr<EntraPreAuthSession>();
    }
    if (!sessions_.contains(host) && !loaded_) {
        co_await waitForLoad();
    }
    co_return sessions_.value(host);
}

QCoro::Task<void> EntraPreAuthStore::waitForLoad() {
    SharedResult<bool> pending;
    if (loading_) {
        pending = *loading_;
    } else {
        // The load may finish before it returns (a directory that answers at once).
        loading_ = pending;
        loadAll(shared_from_this(), pending);
    }
    co_await pending;
}

QCoro::Task<void> EntraPreAuthStore::loadAll(std::shared_ptr<EntraPreAuthStore> self, SharedResult<bool> done) {
    try {
        std::shared_ptr<ApplicationDirectory> applications =
            self->dependencies_.applications ? self->dependencies_.applications() : NetServices::current().applications;
        if (!applications) {
            throw std::runtime_error("no application database");
        }
        SharedResult<QList<ZorvApplicationInfo>> read;
        const std::chrono::milliseconds limit = self->dependencies_.readLimit;
        std::shared_ptr<ScheduledCall> timer = self->clock().schedule(limit, [read, limit]() mutable {
            read.completeWithError(std::make_exception_ptr(std::runtime_error(
                "the application database did not answer within " + std::to_string(limit.count()) + " ms")));
        });
        readRows(applications, read);
        const QList<ZorvApplicationInfo> rows = co_await read;
        timer.reset();
        for (const ZorvApplicationInfo& row : rows) {
            if (!row.preAuthTenantId || !row.preAuthClientId) {
                continue;
            }
            const QString serverUrl = row.serverUrl.value_or(QString());
            const QString host = hostOf(serverUrl).value_or(QString());
            if (host.isEmpty() || self->sessions_.contains(host)) {
                continue;
            }
            EntraPreAuthConfig config{
                row.preAuthAuthorityHost.value_or(QString::fromLatin1(EntraChallenge::globalAuthorityHost)),
                *row.preAuthTenantId, *row.preAuthClientId, serverUrl};
            std::shared_ptr<EntraPreAuthSession> session = self->makeSession(row.id, std::move(config));
            co_await session->loadPersistedTokens();
            // A sign-in may have registered the host while the tokens were read.
            if (!self->sessions_.contains(host)) {
                self->sessions_.insert(host, session);
            }
        }
        self->loaded_ = true;
    } catch (const std::exception& error) {
        LogHelper::writeInLog(QStringLiteral("EntraPreAuthStore - could not read the pre-authenticated strovanes: ") +
                              QString::fromUtf8(error.what()));
    }
    if (self->loading_ && *self->loading_ == done) {
        self->loading_.reset();
    }
    done.complete(true);
}

std::shared_ptr<EntraPreAuthSession> EntraPreAuthStore::cached(const QString& address) const {
    const std::optional<QString> host = hostOf(address);
    return host ? sessions_.value(*host) : nullptr;
}

std::shared_ptr<EntraPreAuthSession> EntraPreAuthStore::registerSession(std::shared_ptr<EntraPreAuthSession> session) {
    sessions_.insert(session->host(), session);
    return session;
}

QCoro::Task<void> EntraPreAuthStore::forget(QString address) {
    const std::optional<QString> host = hostOf(address);
    if (!host) {
        co_return;
    }
    const std::shared_ptr<EntraPreAuthSession> removed = sessions_.take(*host);
    if (removed) {
        co_await removed->forgetTokens();
    }
}

} // namespace strovane
