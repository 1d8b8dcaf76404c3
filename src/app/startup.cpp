#include "app/startup.h"

#include "app/main_window.h"
#include "core/log/log_helper.h"
#include "core/paths/app_paths.h"
#include "core/prefs/shared_preferences.h"
#include "platform/desktop_integration/single_instance.h"
#include "platform/windowing/monitor.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

namespace strovane {

ProcessState& processState() {
    static ProcessState state;
    return state;
}

Startup::Startup(QStringList arguments, QString singleInstanceSocket)
    : arguments_(std::move(arguments)), singleInstanceSocket_(std::move(singleInstanceSocket)) {}

Startup::~Startup() {
    // The preferences go with this object; nothing may read them through the log afterwards.
    LogHelper::setAdvancedLoggingSource({});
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
    // subsystems that use them; legacy data-folder migration runs here, before the log exists.
    const QString supportDir = AppPaths::applicationSupportDirectory();
    AppPaths::ensureDirectory(supportDir);
    preferences_ =
        std::make_unique<SharedPreferences>(supportDir + QLatin1Char('/') + QLatin1String(SharedPreferences::fileName));
    ProcessState& state = processState();
    state.preferences = preferences_.get();
    // Trusted certificates, the environment file and feature-flag pruning follow here.
    state.developerMode = preferences_->getBool(QStringLiteral("devActivated")).value_or(false);
    SharedPreferences* prefs = preferences_.get();
    LogHelper::setAdvancedLoggingSource(
        [prefs] { return prefs->getBool(QStringLiteral("advancedLogging")).value_or(false); });
}

bool Startup::startMainWindow() {
    // A second start hands its command line to the running window and ends before it writes
    // anything: its start-up would otherwise store "locked" in the preferences both share.
    singleInstance_ = std::make_unique<SingleInstance>(
        singleInstanceSocket_.isEmpty() ? SingleInstance::defaultSocketPath() : singleInstanceSocket_);
    if (!singleInstance_->ensureSingle(arguments_))
        return false;

    SharedPreferences& prefs = *preferences_;
    LogHelper::init();
    if (!prefs.corruptFileNote().isEmpty())
        LogHelper::writeInLog(prefs.corruptFileNote(), LogLevel::warning);
    // Policies, deployment configuration, templates, stale-install clean-up and update checks
    // are started here by the configuration subsystem.
    const QSize size = initialWindowSize(prefs.getDouble(QStringLiteral("windowWidth")),
                                         prefs.getDouble(QStringLiteral("windowHeight")), getFocusedMonitorSize());
    prefs.remove(QStringLiteral("windowFullScreen"));
    const bool maximized = prefs.getBool(QStringLiteral("windowMaximized")).value_or(false);

    processState().treeViewWidth = static_cast<int>(prefs.getInt(QStringLiteral("treeviewSize")).value_or(0));
    prefs.setBool(QStringLiteral("skipLockedView"), false);
    prefs.setBool(QStringLiteral("androidNotificationsConfigured"), true);

    auto window = std::make_unique<MainWindow>();
    window->resize(size);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->geometry().center() - window->rect().center());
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
    window_ = std::move(window);
    return true;
}

void Startup::startSecondaryWindow() {
    QString title;
    switch (mode_) {
    case WindowMode::TelemetryMonitor:
        title = QStringLiteral("TQZ Telemetry Monitor");
        break;
    case WindowMode::QuickAccess:
        processState().quickAccess = true;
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
