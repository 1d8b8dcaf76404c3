#pragma once

#include "core/async/shared_result.h"
#include "net/auth/entra/entra_pre_auth_config.h"
#include "net/auth/entra/entra_tokens.h"
#include "net/net_services.h"

#include <QHash>

#include <chrono>

namespace strovane {

class TokenStorageHelper;

// The Entra pre-authentication of one server: its configuration, the current token set, their copy in
// the secure storage (under the data source's id) and the refresh policy: one refresh at a time, and
// after a failed one no new attempt for 5 seconds.
class EntraPreAuthSession : public PreAuthSession, public std::enable_shared_from_this<EntraPreAuthSession> {
public:
    // Without storage or clock: a new secure storage and the pre-authentication clock.
    EntraPreAuthSession(std::optional<QString> applicationId, EntraPreAuthConfig config,
                        std::shared_ptr<TokenStorageHelper> tokenStorage = nullptr, Clock* clock = nullptr);

    const EntraPreAuthConfig& config() const { return config_; }
    const std::optional<QString>& applicationId() const { return applicationId_; }
    const std::optional<EntraTokens>& tokens() const { return tokens_; }
    bool isInvalidated() const { return invalidated_; }

    // A stored set that does not read counts as none (logged).
    QCoro::Task<void> loadPersistedTokens();
    // From memory while the token is usable, else through the shared refresh; none when that fails.
    QCoro::Task<std::optional<QString>> accessToken() override;
    // The proxy refused the current token: the next accessToken refreshes.
    void invalidate() override { invalidated_ = true; }
    // Takes the result of an interactive sign-in; clears the refresh block.
    QCoro::Task<void> adopt(EntraTokens tokens);
    QCoro::Task<void> attachApplication(QString applicationId);
    QCoro::Task<void> forgetTokens();
    // The server's host name, lower case.
    QString host() const;
    // "audience <aud>, requested scope <scope>", for the log line of a repeated challenge.
    QString tokenDiagnostic() const override;

    QString id() const override { return applicationId_.value_or(QString()); }
    std::optional<QString> idToken() const override { return tokens_ ? tokens_->idToken : std::nullopt; }

private:
    using PendingTokens = SharedResult<std::optional<EntraTokens>>;
    PendingTokens refresh();
    static QCoro::Task<void> runRefresh(std::shared_ptr<EntraPreAuthSession> self, PendingTokens pending);
    QCoro::Task<std::optional<EntraTokens>> performRefresh();
    void persist();
    bool hasApplicationId() const { return applicationId_ && !applicationId_->isEmpty(); }
    Clock& clock() const;

    std::optional<QString> applicationId_;
    EntraPreAuthConfig config_;
    std::shared_ptr<TokenStorageHelper> tokenStorage_;
    Clock* clock_;
    std::optional<EntraTokens> tokens_;
    bool invalidated_ = false;
    std::optional<PendingTokens> refreshInFlight_;
    std::optional<QDateTime> refreshBlockedUntil_;
};

// The process's pre-authenticated servers by lower-case host name. The first lookup of a host it does
// not hold reads the application database once (at most 5 seconds, shared by every caller meanwhile).
class EntraPreAuthStore : public PreAuthDirectory, public std::enable_shared_from_this<EntraPreAuthStore> {
public:
    struct Dependencies {
        // Default: the net layer's application rows.
        std::function<std::shared_ptr<ApplicationDirectory>()> applications;
        // Default: a new secure storage per session.
        std::function<std::shared_ptr<TokenStorageHelper>()> tokenStorage;
        Clock* clock = nullptr;
        std::chrono::milliseconds readLimit{5000};
    };

    EntraPreAuthStore();
    explicit EntraPreAuthStore(Dependencies dependencies);
    static std::shared_ptr<EntraPreAuthStore> instance();

    QCoro::Task<std::shared_ptr<PreAuthSession>> sessionFor(QUrl url) override;
    QCoro::Task<std::shared_ptr<EntraPreAuthSession>> entraSessionFor(QUrl url);
    // Never reads the database.
    std::shared_ptr<EntraPreAuthSession> cached(const QString& address) const;
    // Registers the session under its host, replacing any session of that host.
    std::shared_ptr<EntraPreAuthSession> registerSession(std::shared_ptr<EntraPreAuthSession> session);
    // Drops the session of the address's host and deletes its stored tokens.
    QCoro::Task<void> forget(QString address);
    // A session with this store's token storage and clock.
    std::shared_ptr<EntraPreAuthSession> makeSession(std::optional<QString> applicationId,
                                                     EntraPreAuthConfig config) const;
    bool isLoaded() const { return loaded_; }

private:
    static QCoro::Task<void> loadAll(std::shared_ptr<EntraPreAuthStore> self, SharedResult<bool> done);
    QCoro::Task<void> waitForLoad();
    static std::optional<QString> hostOf(const QString& address);
    Clock& clock() const;

    Dependencies dependencies_;
    QHash<QString, std::shared_ptr<EntraPreAuthSession>> sessions_;
    std::optional<SharedResult<bool>> loading_;
    bool loaded_ = false;
};

} // namespace strovane
