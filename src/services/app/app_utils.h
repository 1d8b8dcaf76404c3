#pragma once

#include "model/client/autofill_options.h"
#include "model/client/locking_options.h"
#include "model/client/search_options.h"
#include "store/appdb/application_rows.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

namespace strovane {

class Clock;
class LocalAuthFacility;
class SharedPreferences;

// The application lock state that screens watch; it re-reads the stored locking options when told.
class AppLockStateSink {
public:
    virtual ~AppLockStateSink() = default;
    // Take the stored lock state again (shows the lock screen when it says locked).
    virtual void setLockApp() = 0;
};

// The organisation key of the current cloud data source.
class OrganisationKeySource {
public:
    virtual ~OrganisationKeySource() = default;
    // Throws when there is no current cloud data source or it has no key.
    virtual QByteArray getEncryptionKey() = 0;
};

// Raised when the current cloud data source has no organisation key, or there is no current cloud data source.
class MissingBusinessContextException : public std::runtime_error {
public:
    explicit MissingBusinessContextException(const QString& applicationId);
    const QString& applicationId() const { return applicationId_; }

private:
    QString applicationId_;
};

// The organisation keys kept in the secure storage ("company-key-" + data source id, Base64).
class StoredOrganisationKeys : public OrganisationKeySource {
public:
    // `currentApplicationId` names the current cloud data source, or none.
    explicit StoredOrganisationKeys(std::function<std::optional<QString>()> currentApplicationId);
    QByteArray getEncryptionKey() override;
    // The key of a given data source; throws MissingBusinessContextException without one.
    static QByteArray keyOf(const QString& applicationId);

private:
    std::function<std::optional<QString>()> currentApplicationId_;
};

// Opening an address in the system browser.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual bool canLaunch(const QUrl& url) = 0;
    virtual bool launch(const QUrl& url) = 0;
};

// A data source as the mobile search remembers it.
struct SearchApp {
    std::variant<std::monostate, appdb::BusinessApplication, appdb::ZorvApplication> app;
    std::optional<bool> active;

    QJsonObject toJson() const;
    static SearchApp fromJson(const QJsonObject& json);
};

// The program's access to its application-wide options in the preferences store, the inactivity-lock check and a
// few small queries. UI thread only.
class AppUtils {
public:
    AppUtils(SharedPreferences& preferences, AppLockStateSink* lockState, Clock* clock = nullptr);

    LockingOptions getLockingOptions() const;
    // Reloads the store from disk first, so that the other window's writes are seen.
    LockingOptions getUpdatedLockingOptions();
    bool setLockingOptions(const LockingOptions& options);
    bool setSkipLocked(bool value);
    // Sets the inactivity deadline when inactivity locking is on.
    void armInactivityDeadline();
    // Locks the application when the inactivity deadline has passed and an unlock method is set.
    void timerCallback();

    AutofillOptions getAutofillOptions() const;
    bool setAutofillOptions(const AutofillOptions& options);
    // Moves a value stored under the former key "zorvSearchOptions" to "searchOptions" first.
    SearchOptions getSearchOptions();
    bool setSearchOptions(const SearchOptions& options);
    SearchParameter getSearchParameter() const;
    bool setSearchParameters(SearchParameter parameter);
    OfflineOptions getOfflineOptions() const;
    bool setOfflineOptions(const OfflineOptions& options);
    bool getIgnorePwnCheck() const;
    bool setIgnorePwnCheck();
    // The host name contains "quorlen", or a developer switch is on.
    bool isDevelopmentComputer(const QString& hostName = {}) const;

    // "2025.3.4 build 14"; see PackageInfo.
    static QString getApplicationVersion(bool onlyMajorVersion = false, bool stripBuildNumber = false);
    // True when no version is stored or the stored one orders before the running one.
    static bool shouldShowReleaseNoteBanner(const SharedPreferences& preferences,
                                            const QString& runningVersion = getApplicationVersion(false, true));
    static void resetCurrentStrovaneVersion(SharedPreferences& preferences);
    // The last 5 bytes of the SHA-256 of the 32-byte organisation key, as Base64; none for a key of another size.
    static std::optional<QString> getVandryHash(OrganisationKeySource& keys);
    static QString getDesktopPreferredLanguage() { return QStringLiteral("en_US"); }
    // False unless `requested` is true; otherwise whether the user passes the device's local authentication prompt
    // (a failed or cancelled prompt is false).
    static QCoro::Task<bool> validateBiometricLock(std::optional<bool> requested, LocalAuthFacility& auth);
    // Whether the device offers local (biometric) authentication.
    static QCoro::Task<bool> isDesktopLocalAuthEnabled(LocalAuthFacility& auth);
    // Throws std::runtime_error("Could not launch <address>") when the address cannot be opened.
    static void openUrl(const QString& address, UrlLauncher& launcher);

    // -1, 0 or 1 by semantic-version precedence; std::nullopt when either is no version.
    static std::optional<int> compareSemanticVersions(const QString& left, const QString& right);

private:
    bool store(const char* key, const QString& text);

    SharedPreferences& preferences_;
    AppLockStateSink* lockState_;
    Clock* clock_;
};

// The orderly exit of the program. The steps are the shell's; each of them may be left empty.
struct AppExitSteps {
    std::function<void()> hideWindow;
    std::function<void()> staleInstallCleanup;
    // Run side by side, each bounded by 2 seconds.
    std::function<QCoro::Task<void>()> closeObjectStores;
    std::function<QCoro::Task<void>()> disposeWorkerPool;
    // Asks the host to end the process; throws when it cannot.
    std::function<void()> terminateProcess;
    // The last resort: end with this exit code.
    std::function<void(int)> exit;
};

class AppExit {
public:
    static constexpr std::chrono::milliseconds stepLimit{2000};

    AppExit(AppExitSteps steps, Clock& clock);

    // Runs once: later calls return at once.
    QCoro::Task<void> exitApp();
    bool isExiting() const { return exiting_; }
    // Every step has run (the last one may have ended the process already).
    bool isFinished() const { return finished_; }

private:
    QCoro::Task<void> gracefulShutdown();

    AppExitSteps steps_;
    Clock& clock_;
    bool exiting_ = false;
    bool finished_ = false;
};

} // namespace strovane

namespace strovane {

// Start-up: a biometric lock the device cannot honour is switched off, and the application is not left locked
// behind it. Returns the options as stored afterwards.
LockingOptions dropUnavailableBiometricLock(AppUtils& appUtils, bool biometricAvailable);

} // namespace strovane
