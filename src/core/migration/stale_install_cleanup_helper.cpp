#include "core/migration/stale_install_cleanup_helper.h"

#include "core/log/log_helper.h"
#include "core/prefs/shared_preferences.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <exception>

namespace strovane {
namespace {

const char* const brokenVersions[] = {"2026.1.1", "2026.1.2"};

QString text(const QJsonObject& registration, const char* key) {
    return registration.value(QLatin1String(key)).toString();
}

QString valueTypeName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("string");
    case QJsonValue::Array:
        return QStringLiteral("array");
    case QJsonValue::Object:
        return QStringLiteral("object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("undefined");
}

// The registration with the highest version; the earlier one on equal versions.
const QJsonObject* highestVersion(const QList<const QJsonObject*>& candidates) {
    const QJsonObject* best = nullptr;
    for (const QJsonObject* candidate : candidates) {
        if (!best || StaleInstallCleanupHelper::compareVersions(text(*candidate, "Version").trimmed(),
                                                                text(*best, "Version").trimmed()) > 0)
            best = candidate;
    }
    return best;
}

} // namespace

StaleInstallCleanupHelper::StaleInstallCleanupHelper()
    : StaleInstallCleanupHelper(
          nullptr, std::make_shared<UnsupportedUninstallLauncher>(),
          [](const QString& message) { LogHelper::writeInLog(message); }, QCoreApplication::applicationFilePath()) {
    scanner_ = std::make_shared<NoForeignInstallScanner>(log_);
}

StaleInstallCleanupHelper::StaleInstallCleanupHelper(std::shared_ptr<InstallScanner> scanner,
                                                     std::shared_ptr<UninstallLauncher> launcher, LogWriter log,
                                                     QString executablePath)
    : scanner_(std::move(scanner)), launcher_(std::move(launcher)), log_(std::move(log)),
      executablePath_(std::move(executablePath)) {}

void StaleInstallCleanupHelper::log(const QString& message) const {
    if (log_)
        log_(message);
}

int StaleInstallCleanupHelper::compareVersions(const QString& left, const QString& right) {
    if (left.isEmpty() && right.isEmpty())
        return 0;
    if (left.isEmpty())
        return -1;
    if (right.isEmpty())
        return 1;
    const QStringList a = left.split(QLatin1Char('.'));
    const QStringList b = right.split(QLatin1Char('.'));
    for (int i = 0; i < 3; ++i) {
        const qlonglong x = i < a.size() ? a.at(i).toLongLong() : 0; // not a number: 0
        const qlonglong y = i < b.size() ? b.at(i).toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool StaleInstallCleanupHelper::locationHoldsExecutable(const QString& installLocation, const QString& executablePath) {
    QString location = installLocation.toLower();
    const QString exe = executablePath.toLower();
    while (location.endsWith(QLatin1Char('\\')) || location.endsWith(QLatin1Char('/')))
        location.chop(1);
    if (location.isEmpty() || !exe.startsWith(location))
        return false;
    // A plain text prefix would take a sibling folder ("...\Strovane 2") for this one.
    if (exe.size() == location.size())
        return true;
    const QChar next = exe.at(location.size());
    return next == QLatin1Char('\\') || next == QLatin1Char('/');
}

std::optional<QList<QJsonObject>> StaleInstallCleanupHelper::parseScanOutput(int exitCode,
                                                                             const QString& standardOutput,
                                                                             const QString& standardError,
                                                                             const LogWriter& log) {
    const QString out = standardOutput.trimmed();
    const QString err = standardError.trimmed();
    if (exitCode != 0) {
        log(QStringLiteral("StaleInstallCleanup: registry scan exit=%1 stderr='%2' stdout='%3'")
                .arg(exitCode)
                .arg(err, out));
        return std::nullopt;
    }
    if (out.isEmpty()) {
        log(QStringLiteral("StaleInstallCleanup: registry scan returned empty stdout"));
        return std::nullopt;
    }
    // Wrapped in an array so that a bare scalar decodes too.
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson((QStringLiteral("[") + out + QStringLiteral("]")).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) {
        log(QStringLiteral("StaleInstallCleanup: failed to parse scan output: %1 raw='%2'")
                .arg(error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("trailing data"),
                     out));
        return std::nullopt;
    }
    const QJsonValue value = document.array().first();
    QList<QJsonObject> registrations;
    if (value.isArray()) {
        for (const QJsonValue& element : value.toArray()) {
            if (element.isObject())
                registrations.append(element.toObject());
        }
    } else if (value.isObject()) {
        registrations.append(value.toObject());
    } else {
        log(QStringLiteral("StaleInstallCleanup: unexpected scan output type %1: '%2'").arg(valueTypeName(value), out));
    }
    return registrations;
}

void StaleInstallCleanupHelper::queueGhostsForExit(SharedPreferences& preferences) {
    if (preferences.getBool(QLatin1String(donePreference)).value_or(false))
        return;
    try {
        queue(preferences);
    } catch (const std::exception& e) {
        log(QStringLiteral("StaleInstallCleanup: queueGhostsForExit exception: ") + QString::fromUtf8(e.what()));
    }
}

void StaleInstallCleanupHelper::queue(SharedPreferences& preferences) {
    const QString exe = executablePath_.toLower();
    log(QStringLiteral("StaleInstallCleanup: scanning HKLM for ghost registrations (exe=%1)").arg(exe));
    const std::optional<QList<QJsonObject>> scanned = scanner_ ? scanner_->enumerateInstalls() : std::nullopt;
    if (!scanned) {
        log(QStringLiteral("StaleInstallCleanup: registry scan failed - will retry next launch"));
        return;
    }
    const QList<QJsonObject>& registrations = *scanned;
    if (registrations.isEmpty()) {
        log(QStringLiteral("StaleInstallCleanup: no known TQZ products in HKLM Uninstall - marking done"));
        preferences.remove(QLatin1String(queuePreference));
        preferences.setBool(QLatin1String(donePreference), true);
        return;
    }
    log(QStringLiteral("StaleInstallCleanup: found %1 HKLM TQZ registration(s)").arg(registrations.size()));

    QList<const QJsonObject*> pathMatches;
    QList<const QJsonObject*> all;
    for (const QJsonObject& r : registrations) {
        all.append(&r);
        if (locationHoldsExecutable(text(r, "InstallLocation"), exe))
            pathMatches.append(&r);
    }
    QString method = QStringLiteral("path-match");
    const QJsonObject* self = highestVersion(pathMatches);
    if (!self) {
        log(QStringLiteral("StaleInstallCleanup: no path-match; falling back to highest-version as self"));
        method = QStringLiteral("highest-version-fallback");
        self = highestVersion(all);
    }
    if (!self) {
        log(QStringLiteral("StaleInstallCleanup: could not identify current install - not queueing anything"));
        return;
    }
    const QString selfCode = text(*self, "ProductCode");
    log(QStringLiteral("StaleInstallCleanup: identified self as %1 (v%2) via %3")
            .arg(selfCode, text(*self, "Version").trimmed(), method));

    QStringList queued;
    for (const QJsonObject& r : registrations) {
        const QString code = text(r, "ProductCode");
        if (code.isEmpty() || code == selfCode)
            continue;
        const QString version = text(r, "Version").trimmed();
        const bool broken = !version.isEmpty() &&
                            std::any_of(std::begin(brokenVersions), std::end(brokenVersions), [&](const char* known) {
                                return compareVersions(version, QLatin1String(known)) == 0;
                            });
        if (broken) {
            queued.append(code);
            log(QStringLiteral("StaleInstallCleanup: queueing ghost %1 (v%2) for exit cleanup").arg(code, version));
        } else {
            log(QStringLiteral("StaleInstallCleanup: skipping %1 (v%2) - not in known-broken list, leaving alone")
                    .arg(code, version));
        }
    }
    if (!queued.isEmpty()) {
        preferences.setString(
            QLatin1String(queuePreference),
            QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(queued)).toJson(QJsonDocument::Compact)));
        log(QStringLiteral("StaleInstallCleanup: queued %1 ghost(s) for exit cleanup").arg(queued.size()));
        return;
    }
    log(QStringLiteral("StaleInstallCleanup: no ghosts to queue - marking done"));
    preferences.remove(QLatin1String(queuePreference));
    preferences.setBool(QLatin1String(donePreference), true);
}

void StaleInstallCleanupHelper::runExitCleanup(SharedPreferences& preferences) {
    try {
        const QString stored = preferences.getString(QLatin1String(queuePreference)).value_or(QString());
        if (stored.isEmpty())
            return;
        const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
        if (!document.isArray())
            return;
        QStringList codes;
        for (const QJsonValue& value : document.array()) {
            if (value.isString())
                codes.append(value.toString());
        }
        if (codes.isEmpty())
            return;
        log(QStringLiteral("StaleInstallCleanup: firing exit cleanup for %1 product(s)").arg(codes.size()));
        for (const QString& code : codes) {
            QString error;
            if (launcher_ && launcher_->startDetachedUninstall(code, &error))
                log(QStringLiteral("StaleInstallCleanup: spawned detached msiexec /x for ") + code);
            else
                log(QStringLiteral("StaleInstallCleanup: failed to spawn exit cleanup for %1: %2").arg(code, error));
        }
        preferences.remove(QLatin1String(queuePreference));
    } catch (const std::exception& e) {
        log(QStringLiteral("StaleInstallCleanup: runExitCleanup exception: ") + QString::fromUtf8(e.what()));
    }
}

std::optional<QList<QJsonObject>> NoForeignInstallScanner::enumerateInstalls() {
    if (log_)
        log_(QStringLiteral("StaleInstallCleanup: this platform keeps no installer registrations of other "
                            "installations; no foreign installations found"));
    return QList<QJsonObject>();
}

bool UnsupportedUninstallLauncher::startDetachedUninstall(const QString&, QString* error) {
    if (error)
        *error = QStringLiteral("no installer to uninstall with on this platform");
    return false;
}

} // namespace strovane
