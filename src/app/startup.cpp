#include "app/startup.h"

#include "app/main_window.h"
#include "app/startup_keys.h"
#include "core/config/app_env.h"
#include "core/crypto/certificate_trust_store.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/app_localizations_notifier.h"
#include "core/i18n/relative_time.h"
#include "core/local_auth/biometrics_helper.h"
#include "core/log/log_helper.h"
#include "core/migration/stale_install_cleanup_helper.h"
#include "core/migration/windows_app_data_migration_helper.h"
#include "core/paths/app_paths.h"
#include "core/policy/policy_manager.h"
#include "core/prefs/shared_preferences.h"
#include "core/prefs/shared_preferences_provider.h"
#include "core/rx/change_notifier.h"
#include "core/rx/provider_container.h"
#include "core/rx/ref_holder.h"
#include "core/secure_storage/strovane_secure_storage.h"
#include "core/time/clock.h"
#include "platform/desktop_integration/single_instance.h"
#include "platform/desktop_integration/url_scheme.h"
#include "platform/local_auth/local_auth_facility.h"
#include "platform/windowing/monitor.h"
#include "services/app/app_utils.h"
#include "services/zorv/zorv_local_cache.h"
#include "state/app/app_store_notices.h"
#include "state/client/business_user_services.h"
#include "state/client/user_model.h"
#include "store/service/local_stores_startup.h"
#include "store/service/object_box_service.h"
#include "store/service/offline_notifier.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QThreadPool>
#include <QTimer>

namespace strovane {

ProcessState& processState() {
    static ProcessState state;
    return state;
}

Startup::Startup(QStringList arguments, QString singleInstanceSocket)
    : arguments_(std::move(arguments)), singleInstanceSocket_(std::move(singleInstanceSocket)) {}

Startup::~Startup() {
    // The window and the container go with this object; nothing may reach them afterwards.
    LogHelper::setAdvancedLoggingSource({});
    closeFilter_.reset();
    window_.reset();
    // Stores still opening finish first, so none is left open behind the closing.
    if (storesOpening_) {
        QCoro::waitFor(std::move(*storesOpening_));
        QCoro::waitFor(ObjectBoxService::closeAll());
    }
    if (notifiers_) {
        // The stores and server services stop asking the models before the models go.
        zorv::ZorvLocalCache::install(nullptr);
        StoreNotices::install(nullptr);
        notifiers_.reset();
    }
    container_.reset();
    if (processState().preferences == preferences_.get())
        processState().preferences = nullptr;
}

bool Startup::run() {
    runPrelude();
    mode_ = selectWindowMode(arguments_);
    if (mode_ == WindowMode::Main)
        return startMainWindow();
    startSecondaryWindow();
    return true;
}

void Startup::runPrelude() {
    // Date formatting, the public-suffix list and the package information come with the
    // subsystems that use them. Legacy data folders move into place before anything opens them;
    // the log does not exist yet, so the migration queues its lines.
    WindowsAppDataMigrationHelper().migrateIfNeeded();
    preferences_ = openDefaultSharedPreferences();
    container_ = std::make_unique<rx::ProviderContainer>(
        std::vector<rx::Override>{sharedPreferencesProvider.overrideWithValue(preferences_),
                                  appLocalizationsNotifierOverride(preferences_.get())});
    rx::RefHolder::set(*container_);
    ProcessState& state = processState();
    state.preferences = preferences_.get();
    CertificateTrustStore::initialize(preferences_.get());
    state.developerMode = preferences_->getBool(QStringLiteral("devActivated")).value_or(false);
    // Advanced logging counts as off until the container exists, and reads the preference through it.
    LogHelper::setAdvancedLoggingSource([] {
        if (!rx::RefHolder::isInitialized())
            return false;
        const auto& prefs = rx::RefHolder::ref().read(sharedPreferencesProvider);
        return prefs && prefs->getBool(QStringLiteral("advancedLogging")).value_or(false);
    });
    // Without the shipped environment file no feature flag is declared: every flagged feature
    // stays hidden, which is safe, so start-up goes on and the log says why.
    if (!AppEnv::load())
        LogHelper::writeInLog(AppEnv::environment().error());
    AppEnv::pruneStaleFeatureFlagOverrides(*preferences_);
}

bool Startup::startMainWindow() {
    // A second start hands its command line to the running window and ends before it writes
    // anything: its start-up would otherwise store "locked" in the preferences both share.
    singleInstance_ = std::make_unique<SingleInstance>(
        singleInstanceSocket_.isEmpty() ? SingleInstance::defaultSocketPath() : singleInstanceSocket_);
    if (!singleInstance_->ensureSingle(arguments_))
        return false;

    SharedPreferences& prefs = *preferences_;
    // Links "strovane:..." open this program.
    registerUrlScheme(QStringLiteral("strovane"), QCoreApplication::applicationFilePath());
    LogHelper::init();
    if (!prefs.corruptFileNote().isEmpty())
        LogHelper::writeInLog(prefs.corruptFileNote(), LogLevel::warning);
    WindowsAppDataMigrationHelper().replayPendingLogs();
    // The deployment configuration check runs here.
    PolicyManager::instance().loadAllPolicies();
    PolicyManager::instance().generateWindowsPoliciesFiles(); // in the background, not awaited
    StaleInstallCleanupHelper().queueGhostsForExit(prefs);
    // Update checks start here unless the policy disableAutoUpdater is set.
    // The monitor under the cursor gives the size limit, and the window opens centred on it.
    const std::optional<QRect> monitor = getFocusedMonitorGeometry();
    const QSize size = initialWindowSize(prefs.getDouble(QStringLiteral("windowWidth")),
                                         prefs.getDouble(QStringLiteral("windowHeight")),
                                         monitor ? std::optional(monitorLogicalSize(*monitor, 96)) : std::nullopt);
    prefs.remove(QStringLiteral("windowFullScreen"));
    const bool maximized = prefs.getBool(QStringLiteral("windowMaximized")).value_or(false);

    processState().treeViewWidth = static_cast<int>(prefs.getInt(QStringLiteral("treeviewSize")).value_or(0));
    prefs.setBool(QStringLiteral("skipLockedView"), false);
    {
        AppUtils appUtils(prefs, nullptr);
        BiometricsHelper biometrics(std::make_shared<UnsupportedLocalAuth>(), &prefs,
                                    [&appUtils](bool value) { appUtils.setSkipLocked(value); });
        dropUnavailableBiometricLock(appUtils, biometrics.canUseBiometric());
    }
    // The texts of the start-up locale; the locale notifier takes over once the root widget watches it.
    AppLocalizations::setCurrent(AppLocalizations::load(detectPlatformLanguage(
        prefs.getString(QStringLiteral("languageCode")), prefs.getString(QStringLiteral("countryCode")))));
    RelativeTime::registerProgramPhraseSets();
    prefs.setBool(QStringLiteral("androidNotificationsConfigured"), true);
    // The keys exist before any window can write offline data with them.
    try {
        StrovaneSecureStorage storage;
        createImportExportKey(storage);
        createZorvKey(storage);
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Could not prepare the local keys: ") + QString::fromUtf8(e.what()));
    }
    // The main window's shared models; the local stores and the server services reach the offline state, the
    // signed-in users and the cache through them.
    notifiers_ = std::make_unique<rx::ChangeNotifierRegistry>();
    OfflineNotifier& offline = notifiers_->add<OfflineNotifier>();
    UserModel& users =
        notifiers_->add<UserModel>(std::make_shared<BusinessUserService>(), std::make_shared<CachedUserModelStore>());
    notifiers_->add<GroupModel>(std::make_shared<BusinessGroupService>());
    StoreNotices::install(std::make_shared<AppStoreNotices>(&offline, &users));
    zorv::ZorvLocalCache::install(std::make_shared<zorv::ZorvOfflineCache>());
    // The offline cache opens in the background (global store, then every configured data source) and closes
    // with the process; the task logs its own failures.
    storesOpening_.emplace(openLocalStoresAtStartup());

    auto window = std::make_unique<MainWindow>();
    window->resize(size);
    if (monitor)
        window->move(monitor->center() - window->rect().center());
    window->setMinimumSize(MainWindowGeometry::minimumWidth, MainWindowGeometry::minimumHeight);
    if (maximized)
        window->showMaximized();
    else
        window->show();
    window->activateWindow();
    QObject::connect(singleInstance_.get(), &SingleInstance::anotherInstanceStarted, window.get(), [w = window.get()] {
        w->show();
        w->raise();
        w->activateWindow();
    });
    notifiers_->attachTo(window.get());
    window_ = std::move(window);
    wireMainWindowExit();
    return true;
}

namespace {

// Turns the main window's close request into the orderly exit.
class CloseToExit : public QObject {
public:
    CloseToExit(QWidget* window, AppExit& exit) : window_(window), exit_(exit) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || event->type() != QEvent::Close)
            return false;
        event->ignore();
        QCoro::Task<void> exiting = exit_.exitApp(); // runs on; nothing waits for it
        return true;
    }

private:
    QWidget* window_;
    AppExit& exit_;
};

} // namespace

void Startup::wireMainWindowExit() {
    AppExitSteps steps;
    steps.hideWindow = [this] {
        if (window_)
            window_->hide();
    };
    steps.staleInstallCleanup = [this] {
        StaleInstallCleanupHelper().runExitCleanup(*preferences_);
    };
    steps.closeObjectStores = [this]() -> QCoro::Task<void> {
        // Stores still opening finish first, so none is left open behind the closing.
        if (storesOpening_) {
            QCoro::Task<void> opening = std::move(*storesOpening_);
            storesOpening_.reset();
            co_await std::move(opening);
        }
        QCoro::Task<void> closing = ObjectBoxService::closeAll();
        co_await std::move(closing);
    };
    steps.disposeWorkerPool = []() -> QCoro::Task<void> {
        // Queued work that has not started is dropped; running work ends on its own.
        QThreadPool::globalInstance()->clear();
        co_return;
    };
    // This build has no native host channel to ask; exit code 0 follows.
    steps.terminateProcess = [] {
        throw std::runtime_error("no application channel on this platform");
    };
    steps.exit = [](int code) {
        QCoreApplication::exit(code);
    };
    appExit_ = std::make_unique<AppExit>(std::move(steps), Clock::system());
    closeFilter_ = std::make_unique<CloseToExit>(window_.get(), *appExit_);
}

void Startup::startSecondaryWindow() {
    QString title;
    switch (mode_) {
    case WindowMode::TelemetryMonitor:
        title = QStringLiteral("TQZ Telemetry Monitor");
        break;
    case WindowMode::QuickAccess:
        processState().quickAccess = true;
        try {
            PolicyManager::instance().loadAllPolicies();
            AppLocalizations::setCurrent(
                AppLocalizations::load(detectPlatformLanguage(preferences_->getString(QStringLiteral("languageCode")),
                                                              preferences_->getString(QStringLiteral("countryCode")))));
        } catch (const std::exception& e) {
            LogHelper::writeInLog(QStringLiteral("Quick-access start-up: ") + QString::fromUtf8(e.what()));
            AppLocalizations::setCurrent(AppLocalizations::load(Locale(QStringLiteral("en"), QStringLiteral("US"))));
        }
        title = QStringLiteral("Quorlen Quick Access");
        break;
    default:
        break;
    }
    // The telemetry monitor and quick-access views come with their subsystems; until then the
    // window is the bare secondary window, hidden until the main window asks to show it.
    window_ = std::make_unique<SecondaryWindow>(title);
}

} // namespace strovane
