#include "model/client/enforced_client_settings.h"

#include "core/log/log_helper.h"
#include "core/policy/policy_manager.h"
#include "core/prefs/shared_preferences.h"
#include "model/client/locking_options.h"

#include <algorithm>

namespace strovane {

namespace {

constexpr const char* removeSensitiveKey = "removeSensitiveFromKeyboard";
constexpr const char* clipboardTimerKey = "clipboardTimer";
// The shortest delay either list offers. A requirement below it is met by that shortest choice: no setting can go
// lower, and the step would otherwise come back at every load.
constexpr qint64 shortestChoice = 30;

// The stricter of two active limits; 30 seconds when neither is active.
qint64 stricter(bool sourceActive, qint64 sourceSeconds, bool policyActive, qint64 policySeconds) {
    const qint64 a = sourceActive ? sourceSeconds : 0;
    const qint64 b = policyActive ? policySeconds : 0;
    if (a > 0)
        return (b < 1 || a < b) ? a : b;
    return b >= 1 ? b : 30;
}

QString seconds(qint64 value) {
    return QString::number(value) + QStringLiteral(" s");
}

class BiometricEnforcement final : public SettingEnforcement {
public:
    QString id() const override { return QStringLiteral("biometric"); }
    bool isEnforced(const EnforcedClientSettings& s) const override { return s.enforceBiometricLock; }
    bool isCompliant(const EnforcedClientSettings&, const SharedPreferences& preferences) const override {
        return readLockingOptions(preferences).hasUnlockMethod();
    }
    EnforcementStep describe(const EnforcedClientSettings&) const override {
        return {id(), EnforcementStepKind::setup, QStringLiteral("lblEnforcedBiometricTitle"),
                QStringLiteral("lblEnforcedBiometricDescription"), std::nullopt};
    }
    // The user sets a lock credential up on the enforced-settings screen; nothing to do here.
    QCoro::Task<void> apply(EnforcedClientSettings, EnforcementSettingsController&) const override { co_return; }
};

class AutoLockEnforcement final : public SettingEnforcement {
public:
    QString id() const override { return QStringLiteral("autoLock"); }
    bool isEnforced(const EnforcedClientSettings& s) const override {
        return s.forceAutoLock && s.enforceBiometricLock;
    }
    bool isCompliant(const EnforcedClientSettings& s, const SharedPreferences& preferences) const override {
        const LockingOptions options = readLockingOptions(preferences);
        const qint64 inactivity =
            AutoLockTimeHelper::getDurationFromAutoLockTime(autoLockTimeFor(options.selectedInactiveTime)).count();
        return options.lockWhenInactive && inactivity <= std::max(s.forceAutoLockDuration, shortestChoice);
    }
    EnforcementStep describe(const EnforcedClientSettings& s) const override {
        return {id(), EnforcementStepKind::acknowledge, QStringLiteral("lblEnforcedAutoLockTitle"),
                QStringLiteral("lblEnforcedAutoLockDescription"), seconds(s.forceAutoLockDuration)};
    }
    QCoro::Task<void> apply(EnforcedClientSettings s, EnforcementSettingsController& controller) const override {
        co_await controller.saveAutoLock(true);
        const QString duration = QString::number(s.forceAutoLockDuration);
        co_await controller.setInactivityLockTime(duration);
        LogHelper::writeInLog(QStringLiteral("Enforced auto-lock applied: ") + duration + QStringLiteral("s"),
                              LogLevel::info);
    }
};

class BackgroundLockEnforcement final : public SettingEnforcement {
public:
    QString id() const override { return QStringLiteral("backgroundLock"); }
    bool isEnforced(const EnforcedClientSettings& s) const override {
        return s.forceBackgroundLock && s.enforceBiometricLock;
    }
    bool isCompliant(const EnforcedClientSettings&, const SharedPreferences& preferences) const override {
        return readLockingOptions(preferences).lockWhenPause;
    }
    EnforcementStep describe(const EnforcedClientSettings&) const override {
        return {id(), EnforcementStepKind::acknowledge, QStringLiteral("lblEnforcedBackgroundLockTitle"),
                QStringLiteral("lblEnforcedBackgroundLockDescription"), QStringLiteral("On")};
    }
    QCoro::Task<void> apply(EnforcedClientSettings, EnforcementSettingsController& controller) const override {
        co_await controller.saveBackgroundLock(true);
    }
};

class ClearClipboardEnforcement final : public SettingEnforcement {
public:
    QString id() const override { return QStringLiteral("clearClipboard"); }
    bool isEnforced(const EnforcedClientSettings& s) const override { return s.forceClearClipboard; }
    bool isCompliant(const EnforcedClientSettings& s, const SharedPreferences& preferences) const override {
        if (!preferences.getBool(QLatin1String(removeSensitiveKey)).value_or(false))
            return false;
        const qint64 position =
            std::clamp<qint64>(preferences.getInt(QLatin1String(clipboardTimerKey)).value_or(6), 0, 6);
        const auto duration = ClipboardTimerHelper::getDurationFromClipboardTimer(position);
        return duration && duration->count() <= std::max(s.forceClearClipboardDelay, shortestChoice);
    }
    EnforcementStep describe(const EnforcedClientSettings& s) const override {
        return {id(), EnforcementStepKind::acknowledge, QStringLiteral("lblEnforcedClipboardTitle"),
                QStringLiteral("lblEnforcedClipboardDescription"), seconds(s.forceClearClipboardDelay)};
    }
    QCoro::Task<void> apply(EnforcedClientSettings s, EnforcementSettingsController& controller) const override {
        co_await controller.changeRemoveSensitiveFromClipboard(true);
        co_await controller.changeRemoveSensitiveFromClipboardTime(
            ClipboardTimerHelper::timerForDelay(s.forceClearClipboardDelay));
    }
};

} // namespace

EnforcedClientSettings CloudEnforcedSource::toEnforced() const {
    EnforcedClientSettings s;
    if (settings) {
        s.enforceBiometricLock = settings->enforceBiometricLock;
        s.forceAutoLock = settings->forceAutoLock;
        s.forceAutoLockDuration = settings->forceAutoLockDuration;
        s.forceBackgroundLock = settings->forceBackgroundLock;
        if (settings->clipboardSettings) {
            s.forceClearClipboard = settings->clipboardSettings->forceClearClipboard;
            s.forceClearClipboardDelay = settings->clipboardSettings->forceClearClipboardDelay;
        }
    }
    return s;
}

EnforcedClientSettings ZorvEnforcedSource::toEnforced() const {
    EnforcedClientSettings s;
    if (biometricSettings) {
        s.enforceBiometricLock = biometricSettings->enforceBiometricLock;
        s.forceAutoLock = biometricSettings->forceAutoLock;
        s.forceAutoLockDuration = biometricSettings->forceAutoLockDuration;
        s.forceBackgroundLock = biometricSettings->forceBackgroundLock;
    }
    if (clipboardSettings) {
        s.forceClearClipboard = clipboardSettings->forceClearClipboard;
        s.forceClearClipboardDelay = clipboardSettings->forceClearClipboardDelay;
    }
    return s;
}

const QList<const SettingEnforcement*>& enforcementRegistry() {
    static const BiometricEnforcement biometric;
    static const AutoLockEnforcement autoLock;
    static const BackgroundLockEnforcement backgroundLock;
    static const ClearClipboardEnforcement clearClipboard;
    static const QList<const SettingEnforcement*> registry{&biometric, &autoLock, &backgroundLock, &clearClipboard};
    return registry;
}

const SettingEnforcement* enforcerById(const QString& id) {
    for (const SettingEnforcement* enforcer : enforcementRegistry()) {
        if (enforcer->id() == id)
            return enforcer;
    }
    return nullptr;
}

EnforcedClientSettings EnforcedSettingsResolver::gpoSnapshot() const {
    const qint64 lockSeconds = policies_.intValue(Policies::forceLockOnIdle);
    const qint64 clipboardSeconds = policies_.intValue(Policies::enableClipboardTimeLimit);
    EnforcedClientSettings g;
    g.forceAutoLock = lockSeconds > 0;
    g.forceAutoLockDuration = lockSeconds > 0 ? lockSeconds : 30;
    g.forceClearClipboard = clipboardSeconds > 0;
    g.forceClearClipboardDelay = clipboardSeconds > 0 ? clipboardSeconds : 30;
    return g;
}

EnforcedClientSettings EnforcedSettingsResolver::resolve(const EnforcedSettingsSource& source) const {
    const EnforcedClientSettings s = source.toEnforced();
    const EnforcedClientSettings g = gpoSnapshot();
    EnforcedClientSettings merged;
    merged.enforceBiometricLock = s.enforceBiometricLock || g.enforceBiometricLock;
    merged.forceAutoLock = s.forceAutoLock || g.forceAutoLock;
    merged.forceBackgroundLock = s.forceBackgroundLock || g.forceBackgroundLock;
    merged.forceClearClipboard = s.forceClearClipboard || g.forceClearClipboard;
    merged.forceAutoLockDuration =
        stricter(s.forceAutoLock, s.forceAutoLockDuration, g.forceAutoLock, g.forceAutoLockDuration);
    merged.forceClearClipboardDelay =
        stricter(s.forceClearClipboard, s.forceClearClipboardDelay, g.forceClearClipboard, g.forceClearClipboardDelay);
    return merged;
}

QCoro::Task<EnforcementResult> EnforcementEvaluator::evaluate(const EnforcedSettingsSource& source) const {
    EnforcementResult result;
    result.settings = resolver_.resolve(source);
    for (const SettingEnforcement* enforcer : enforcementRegistry()) {
        if (enforcer->isEnforced(result.settings) && !enforcer->isCompliant(result.settings, preferences_))
            result.steps.append(enforcer->describe(result.settings));
    }
    co_return result;
}

UserVaultExportPolicy UserVaultExportPolicy::cloud(const std::optional<biz::SystemSettings>& systemSettings) {
    if (!systemSettings || systemSettings->allowUserVault == false)
        return {true};
    return {systemSettings->disableUserVaultExport};
}

UserVaultExportPolicy UserVaultExportPolicy::zorv(const std::optional<zorv::DataSourceSettings>& dataSourceSettings) {
    if (!dataSourceSettings || dataSourceSettings->disablePrivateVault)
        return {true};
    return {dataSourceSettings->disableUserVaultExport};
}

bool UserVaultExportPolicy::isUserVaultEntry(const biz::DecryptedEntry& entry,
                                             const std::optional<QString>& userVaultId) {
    if (entry.connection && entry.connection->isPrivate() == true)
        return true;
    if (!userVaultId)
        return false;
    return entry.parentVaultId == userVaultId;
}

QList<std::shared_ptr<biz::DecryptedEntry>>
UserVaultExportPolicy::filterEntries(const QList<std::shared_ptr<biz::DecryptedEntry>>& entries,
                                     const std::optional<QString>& userVaultId) const {
    if (!blocked)
        return entries;
    QList<std::shared_ptr<biz::DecryptedEntry>> allowed;
    for (const auto& entry : entries) {
        if (entry && !isUserVaultEntry(*entry, userVaultId))
            allowed.append(entry);
    }
    return allowed;
}

} // namespace strovane
