#include "services/app/app_utils.h"

#include "core/app/package_info.h"
#include "core/async/shared_result.h"
#include "core/helpers/string_helper.h"
#include "core/i18n/app_localizations.h"
#include "core/log/log_helper.h"
#include "core/prefs/shared_preferences.h"
#include "core/secure_storage/strovane_secure_storage.h"
#include "core/time/clock.h"
#include "platform/local_auth/local_auth_facility.h"

#include <QCoro/QCoroFuture>
#include <QCryptographicHash>
#include <QHostInfo>
#include <QJsonDocument>
#include <QRegularExpression>

namespace strovane {

namespace {

constexpr const char* zorvSearchOptionsKey = "zorvSearchOptions";
constexpr const char* searchParameterKey = "searchParameter";
constexpr const char* ignorePwnCheckKey = "ignorePwnCheck";
constexpr const char* strovaneVersionKey = "strovaneVersion";
constexpr const char* disableAppLockKey = "disableAppLock";
constexpr const char* useDevKey = "useDev";
constexpr const char* devDisplayModeKey = "devDisplayMode";

std::optional<QJsonObject> readObject(const SharedPreferences& preferences, const char* key) {
    const std::optional<QString> text = preferences.getString(QLatin1String(key));
    if (!text)
        return std::nullopt;
    const QJsonValue decoded = StringHelper::jsonDecodeSafe(*text);
    if (!decoded.isObject()) {
        LogHelper::writeInLog(
            QStringLiteral("%1: stored value is no JSON object, using the defaults").arg(QLatin1String(key)),
            LogLevel::warning);
        return std::nullopt;
    }
    return decoded.toObject();
}

struct SemanticVersion {
    QList<qint64> core;
    QStringList preRelease;
};

std::optional<SemanticVersion> parseSemanticVersion(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^v?(\d+)\.(\d+)\.(\d+)(?:-([0-9A-Za-z.-]+))?(?:\+[0-9A-Za-z.-]+)?$)"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    SemanticVersion version;
    for (int i = 1; i <= 3; ++i) {
        bool ok = false;
        version.core.append(match.captured(i).toLongLong(&ok));
        if (!ok)
            return std::nullopt;
    }
    if (match.hasCaptured(4))
        version.preRelease = match.captured(4).split(QLatin1Char('.'));
    return version;
}

int compareIdentifiers(const QString& a, const QString& b) {
    bool aNumeric = false;
    bool bNumeric = false;
    const qint64 an = a.toLongLong(&aNumeric);
    const qint64 bn = b.toLongLong(&bNumeric);
    if (aNumeric && bNumeric)
        return an < bn ? -1 : (an > bn ? 1 : 0);
    if (aNumeric != bNumeric)
        return aNumeric ? -1 : 1;
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

// ---- SearchApp ----

QJsonObject SearchApp::toJson() const {
    QJsonObject json;
    if (const auto* business = std::get_if<appdb::BusinessApplication>(&app)) {
        json.insert(QStringLiteral("type"), QStringLiteral("business"));
        json.insert(QStringLiteral("app"), QJsonObject::fromVariantMap(business->toJson()));
    } else if (const auto* zorv = std::get_if<appdb::ZorvApplication>(&app)) {
        json.insert(QStringLiteral("type"), QStringLiteral("zorv"));
        json.insert(QStringLiteral("app"), QJsonObject::fromVariantMap(zorv->toJson()));
    } else {
        json.insert(QStringLiteral("type"), QJsonValue());
        json.insert(QStringLiteral("app"), QJsonValue());
    }
    json.insert(QStringLiteral("active"), active ? QJsonValue(*active) : QJsonValue());
    return json;
}

SearchApp SearchApp::fromJson(const QJsonObject& json) {
    SearchApp result;
    const QString type = json.value(QLatin1String("type")).toString();
    const QJsonValue app = json.value(QLatin1String("app"));
    if (app.isObject()) {
        if (type == QLatin1String("business"))
            result.app = appdb::BusinessApplication::fromJson(app.toObject().toVariantMap());
        else if (type == QLatin1String("zorv"))
            result.app = appdb::ZorvApplication::fromJson(app.toObject().toVariantMap());
    }
    const QJsonValue active = json.value(QLatin1String("active"));
    if (active.isBool())
        result.active = active.toBool();
    return result;
}

// ---- AppUtils ----

AppUtils::AppUtils(SharedPreferences& preferences, AppLockStateSink* lockState, Clock* clock)
    : preferences_(preferences), lockState_(lockState), clock_(clock ? clock : &Clock::system()) {}

bool AppUtils::store(const char* key, const QString& text) {
    return preferences_.setString(QLatin1String(key), text);
}

LockingOptions AppUtils::getLockingOptions() const {
    return readLockingOptions(preferences_);
}

LockingOptions AppUtils::getUpdatedLockingOptions() {
    preferences_.reload();
    return readLockingOptions(preferences_);
}

bool AppUtils::setLockingOptions(const LockingOptions& options) {
    return store(LockingOptions::preferenceKey, options.toJsonText());
}

bool AppUtils::setSkipLocked(bool value) {
    LockingOptions options = getLockingOptions();
    options.skipLocked = value;
    return setLockingOptions(options);
}

void AppUtils::armInactivityDeadline() {
    LockingOptions options = getUpdatedLockingOptions();
    if (!options.lockWhenInactive)
        return;
    const auto delay = AutoLockTimeHelper::getDurationFromAutoLockTime(autoLockTimeFor(options.selectedInactiveTime));
    options.lockWhenInactiveTimestamp =
        clock_->now().toMSecsSinceEpoch() + std::chrono::duration_cast<std::chrono::milliseconds>(delay).count();
    setLockingOptions(options);
}

void AppUtils::timerCallback() {
    if (preferences_.getBool(QLatin1String(disableAppLockKey)).value_or(false))
        return;
    LockingOptions options = getUpdatedLockingOptions();
    const bool due = clock_->now().toMSecsSinceEpoch() >= options.lockWhenInactiveTimestamp;
    if (!options.lockWhenInactive || !options.hasUnlockMethod() || options.appIsLocked || !due)
        return;
    options.appIsLocked = true;
    setLockingOptions(options);
    if (lockState_)
        lockState_->setLockApp();
}

AutofillOptions AppUtils::getAutofillOptions() const {
    AutofillOptions options;
    if (const std::optional<QJsonObject> json = readObject(preferences_, AutofillOptions::preferenceKey)) {
        if (std::optional<AutofillOptions> read = AutofillOptions::fromJson(*json))
            options = std::move(*read);
        else
            LogHelper::writeInLog(QStringLiteral("autofillOptions: stored value is incomplete, using the defaults"),
                                  LogLevel::warning);
    }
    if (!options.vaultSyncing)
        options.vaultSyncing = QStringList();
    return options;
}

bool AppUtils::setAutofillOptions(const AutofillOptions& options) {
    return store(AutofillOptions::preferenceKey, options.toJsonText());
}

SearchOptions AppUtils::getSearchOptions() {
    const QString key = QLatin1String(SearchOptions::preferenceKey);
    if (!preferences_.containsKey(key)) {
        if (const std::optional<QString> former = preferences_.getString(QLatin1String(zorvSearchOptionsKey))) {
            preferences_.setString(key, *former);
            preferences_.remove(QLatin1String(zorvSearchOptionsKey));
        }
    }
    const std::optional<QJsonObject> json = readObject(preferences_, SearchOptions::preferenceKey);
    if (!json)
        return {};
    try {
        return SearchOptions::fromJson(*json);
    } catch (const std::invalid_argument& e) {
        LogHelper::writeInLog(QStringLiteral("searchOptions: ") + QString::fromUtf8(e.what()), LogLevel::warning);
        return {};
    }
}

bool AppUtils::setSearchOptions(const SearchOptions& options) {
    return store(SearchOptions::preferenceKey, options.toJsonText());
}

SearchParameter AppUtils::getSearchParameter() const {
    const QString text = preferences_.getString(QLatin1String(searchParameterKey)).value_or(QString());
    if (text.isEmpty())
        return SearchParameter::AND;
    // A name that is no member reads as the default rather than failing the search views.
    return searchParameterFromName(text).value_or(SearchParameter::AND);
}

bool AppUtils::setSearchParameters(SearchParameter parameter) {
    return store(searchParameterKey, searchParameterName(parameter));
}

OfflineOptions AppUtils::getOfflineOptions() const {
    const std::optional<QJsonObject> json = readObject(preferences_, OfflineOptions::preferenceKey);
    return json ? OfflineOptions::fromJson(*json) : OfflineOptions();
}

bool AppUtils::setOfflineOptions(const OfflineOptions& options) {
    return store(OfflineOptions::preferenceKey, options.toJsonText());
}

bool AppUtils::getIgnorePwnCheck() const {
    return preferences_.getString(QLatin1String(ignorePwnCheckKey)) == QStringLiteral("true");
}

bool AppUtils::setIgnorePwnCheck() {
    return store(ignorePwnCheckKey, QStringLiteral("true"));
}

bool AppUtils::isDevelopmentComputer(const QString& hostName) const {
    const QString host = hostName.isEmpty() ? QHostInfo::localHostName() : hostName;
    return host.toLower().contains(QLatin1String("quorlen")) ||
           preferences_.getBool(QLatin1String(useDevKey)).value_or(false) ||
           preferences_.getBool(QLatin1String(devDisplayModeKey)).value_or(false);
}

QString AppUtils::getApplicationVersion(bool onlyMajorVersion, bool stripBuildNumber) {
    return PackageInfo::applicationVersion(onlyMajorVersion, stripBuildNumber);
}

std::optional<int> AppUtils::compareSemanticVersions(const QString& left, const QString& right) {
    const std::optional<SemanticVersion> a = parseSemanticVersion(left);
    const std::optional<SemanticVersion> b = parseSemanticVersion(right);
    if (!a || !b)
        return std::nullopt;
    for (int i = 0; i < 3; ++i) {
        if (a->core[i] != b->core[i])
            return a->core[i] < b->core[i] ? -1 : 1;
    }
    // A pre-release orders before its release.
    if (a->preRelease.isEmpty() || b->preRelease.isEmpty()) {
        if (a->preRelease.isEmpty() == b->preRelease.isEmpty())
            return 0;
        return a->preRelease.isEmpty() ? 1 : -1;
    }
    const qsizetype common = std::min(a->preRelease.size(), b->preRelease.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (const int c = compareIdentifiers(a->preRelease[i], b->preRelease[i]))
            return c;
    }
    if (a->preRelease.size() == b->preRelease.size())
        return 0;
    return a->preRelease.size() < b->preRelease.size() ? -1 : 1;
}

bool AppUtils::shouldShowReleaseNoteBanner(const SharedPreferences& preferences, const QString& runningVersion) {
    const std::optional<QString> stored = preferences.getString(QLatin1String(strovaneVersionKey));
    if (!stored)
        return true;
    const std::optional<int> order = compareSemanticVersions(*stored, runningVersion);
    // A stored text that is no version cannot say the notes were seen: show them.
    return !order || *order < 0;
}

void AppUtils::resetCurrentStrovaneVersion(SharedPreferences& preferences) {
    preferences.remove(QLatin1String(strovaneVersionKey));
}

MissingBusinessContextException::MissingBusinessContextException(const QString& applicationId)
    : std::runtime_error("No organisation key for the data source " + applicationId.toStdString()),
      applicationId_(applicationId) {}

StoredOrganisationKeys::StoredOrganisationKeys(std::function<std::optional<QString>()> currentApplicationId)
    : currentApplicationId_(std::move(currentApplicationId)) {}

QByteArray StoredOrganisationKeys::getEncryptionKey() {
    const std::optional<QString> id = currentApplicationId_ ? currentApplicationId_() : std::nullopt;
    if (!id || id->isEmpty())
        throw MissingBusinessContextException(QString());
    return keyOf(*id);
}

QByteArray StoredOrganisationKeys::keyOf(const QString& applicationId) {
    const std::optional<QString> stored = StrovaneSecureStorage().read(QStringLiteral("company-key-") + applicationId);
    const QByteArray key = stored ? QByteArray::fromBase64(stored->toLatin1()) : QByteArray();
    if (key.isEmpty()) {
        LogHelper::writeInLog(QStringLiteral("Missing encryption key for application ") + applicationId +
                                  QLatin1Char('.'),
                              LogLevel::warning);
        throw MissingBusinessContextException(applicationId);
    }
    return key;
}

QCoro::Task<bool> AppUtils::validateBiometricLock(std::optional<bool> requested, LocalAuthFacility& auth) {
    if (!requested.value_or(false) || !auth.isDeviceSupported())
        co_return false;
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::current();
    const QString reason = texts ? texts->translate(QStringLiteral("WindowsHello")) : QStringLiteral("WindowsHello");
    try {
        QFuture<bool> prompt = auth.authenticate(reason);
        const bool passed = co_await prompt;
        co_return passed;
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Error while trying to authenticate user with Windows Hello ") +
                              QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<bool> AppUtils::isDesktopLocalAuthEnabled(LocalAuthFacility& auth) {
    co_return auth.isDeviceSupported();
}

std::optional<QString> AppUtils::getVandryHash(OrganisationKeySource& keys) {
    const QByteArray key = keys.getEncryptionKey();
    if (key.size() != 32)
        return std::nullopt;
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.right(5).toBase64());
}

void AppUtils::openUrl(const QString& address, UrlLauncher& launcher) {
    const QUrl url(address);
    if (url.isValid() && launcher.canLaunch(url) && launcher.launch(url))
        return;
    LogHelper::writeInLog(QStringLiteral("Error launching login page."));
    throw std::runtime_error(("Could not launch " + address).toStdString());
}

// ---- AppExit ----

AppExit::AppExit(AppExitSteps steps, Clock& clock) : steps_(std::move(steps)), clock_(clock) {}

QCoro::Task<void> AppExit::exitApp() {
    if (exiting_)
        co_return;
    exiting_ = true;
    try {
        if (steps_.hideWindow)
            steps_.hideWindow();
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("exitApp: windowManager.hide failed: ") + QString::fromUtf8(e.what()));
    }
    try {
        if (steps_.staleInstallCleanup)
            steps_.staleInstallCleanup();
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("exitApp: StaleInstallCleanup exit cleanup failed: ") +
                              QString::fromUtf8(e.what()));
    }
    co_await gracefulShutdown();
    try {
        if (!steps_.terminateProcess)
            throw std::runtime_error("no application channel");
        steps_.terminateProcess();
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("exitApp: terminateProcess channel failed, falling back to exit(0): ") +
                              QString::fromUtf8(e.what()));
        finished_ = true;
        if (steps_.exit)
            steps_.exit(0);
        co_return;
    }
    finished_ = true;
}

namespace {

// Runs one shutdown step and completes `done` when it ends; a step that outlives its limit is no longer waited for.
QCoro::Task<void> runBoundedStep(std::function<QCoro::Task<void>()> step, QString label, SharedResult<bool> done) {
    try {
        QCoro::Task<void> task = step();
        co_await std::move(task);
        done.complete(true);
    } catch (const std::exception& e) {
        if (done.complete(false))
            LogHelper::writeInLog(QStringLiteral("exitApp: ") + label + QStringLiteral(" failed or timed out: ") +
                                  QString::fromUtf8(e.what()));
    }
}

} // namespace

QCoro::Task<void> AppExit::gracefulShutdown() {
    // The program has no error-tracking client to close; the object stores and the worker pool close side by side.
    const std::pair<QString, std::function<QCoro::Task<void>()>> steps[] = {
        {QStringLiteral("ObjectBoxService.closeAll"), steps_.closeObjectStores},
        {QStringLiteral("WorkerPool.dispose"), steps_.disposeWorkerPool},
    };
    std::vector<SharedResult<bool>> results;
    std::vector<std::shared_ptr<ScheduledCall>> limits;
    for (const auto& [label, step] : steps) {
        if (!step)
            continue;
        SharedResult<bool> done;
        results.push_back(done);
        limits.push_back(clock_.schedule(stepLimit, [done, label]() mutable {
            if (done.complete(false))
                LogHelper::writeInLog(QStringLiteral("exitApp: ") + label +
                                      QStringLiteral(" failed or timed out: timed out after 2 s"));
        }));
        runBoundedStep(step, label, done);
    }
    for (const SharedResult<bool>& done : results) {
        const SharedResult<bool> awaited = done;
        co_await awaited;
    }
    for (const auto& limit : limits)
        limit->cancel();
}

} // namespace strovane

namespace strovane {

LockingOptions dropUnavailableBiometricLock(AppUtils& appUtils, bool biometricAvailable) {
    LockingOptions options = appUtils.getLockingOptions();
    if (!biometricAvailable && options.useBiometric) {
        options.useBiometric = false;
        options.appIsLocked = false;
        appUtils.setLockingOptions(options);
    }
    return options;
}

} // namespace strovane
