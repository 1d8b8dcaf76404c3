#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace strovane {

class SharedPreferences;

// Finds the installed-program registrations of the program.
class InstallScanner {
public:
    virtual ~InstallScanner() = default;
    // The registrations found (objects with ProductCode, DisplayName, Version, InstallLocation,
    // Hive), or nothing when the scan failed and should be retried at the next start.
    virtual std::optional<QList<QJsonObject>> enumerateInstalls() = 0;
};

// Starts the uninstall of one product, detached from the program.
class UninstallLauncher {
public:
    virtual ~UninstallLauncher() = default;
    virtual bool startDetachedUninstall(const QString& productCode, QString* error) = 0;
};

// Removes the installer registrations of two known-broken releases that belong to another
// installation than the running one: queued at start-up, uninstalled at exit, until a scan finds
// nothing left to queue.
class StaleInstallCleanupHelper {
public:
    static constexpr const char* donePreference = "stale_install_cleanup_done_v1";
    static constexpr const char* queuePreference = "stale_install_cleanup_queue_v1";

    using LogWriter = std::function<void(const QString&)>;

    // Defaults: the platform's scanner and launcher, the program log, the running executable.
    StaleInstallCleanupHelper();
    StaleInstallCleanupHelper(std::shared_ptr<InstallScanner> scanner, std::shared_ptr<UninstallLauncher> launcher,
                              LogWriter log, QString executablePath);

    void queueGhostsForExit(SharedPreferences& preferences);
    void runExitCleanup(SharedPreferences& preferences);

    // -1, 0 or 1; the first three dot-separated parts compared as integers (missing or not a
    // number counts 0), an empty version below any other.
    static int compareVersions(const QString& left, const QString& right);
    // Whether an install location holds the executable: the executable lies inside that folder.
    static bool locationHoldsExecutable(const QString& installLocation, const QString& executablePath);
    // Turns a scan's exit code and output into registrations; nothing for a failed scan.
    static std::optional<QList<QJsonObject>> parseScanOutput(int exitCode, const QString& standardOutput,
                                                             const QString& standardError, const LogWriter& log);

private:
    void queue(SharedPreferences& preferences);
    void log(const QString& message) const;

    std::shared_ptr<InstallScanner> scanner_;
    std::shared_ptr<UninstallLauncher> launcher_;
    LogWriter log_;
    QString executablePath_;
};

// The scanner of this platform: there is no installer registry of other installations to scan.
class NoForeignInstallScanner : public InstallScanner {
public:
    explicit NoForeignInstallScanner(StaleInstallCleanupHelper::LogWriter log) : log_(std::move(log)) {}
    std::optional<QList<QJsonObject>> enumerateInstalls() override;

private:
    StaleInstallCleanupHelper::LogWriter log_;
};

// The launcher of this platform: it has no installer to hand a product code to.
class UnsupportedUninstallLauncher : public UninstallLauncher {
public:
    bool startDetachedUninstall(const QString& productCode, QString* error) override;
};

} // namespace strovane
