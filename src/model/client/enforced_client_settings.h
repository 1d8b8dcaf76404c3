#pragma once

#include "model/business/decrypted_entry.h"
#include "model/business/generated/strovane_settings.h"
#include "model/business/generated/system_settings.h"
#include "model/client/clipboard_timer.h"
#include "model/zorv/generated/data_source_settings.h"
#include "model/zorv/generated/strovane_biometric_settings.h"
#include "model/zorv/generated/strovane_clipboard_settings.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace strovane {

class PolicyManager;
class SharedPreferences;

// What an organisation and the group policies impose on this program, merged.
struct EnforcedClientSettings {
    bool enforceBiometricLock = false;
    bool forceAutoLock = false;
    qint64 forceAutoLockDuration = 30; // seconds
    bool forceBackgroundLock = false;
    bool forceClearClipboard = false;
    qint64 forceClearClipboardDelay = 30; // seconds

    bool operator==(const EnforcedClientSettings&) const = default;
};

class EnforcedSettingsSource {
public:
    virtual ~EnforcedSettingsSource() = default;
    virtual EnforcedClientSettings toEnforced() const = 0;
};

class CloudEnforcedSource : public EnforcedSettingsSource {
public:
    explicit CloudEnforcedSource(std::optional<biz::StrovaneSettings> settings) : settings(std::move(settings)) {}
    EnforcedClientSettings toEnforced() const override;
    std::optional<biz::StrovaneSettings> settings;
};

class ZorvEnforcedSource : public EnforcedSettingsSource {
public:
    ZorvEnforcedSource(std::optional<zorv::StrovaneBiometricSettings> biometricSettings,
                       std::optional<zorv::StrovaneClipboardSettings> clipboardSettings)
        : biometricSettings(std::move(biometricSettings)), clipboardSettings(std::move(clipboardSettings)) {}
    EnforcedClientSettings toEnforced() const override;
    std::optional<zorv::StrovaneBiometricSettings> biometricSettings;
    std::optional<zorv::StrovaneClipboardSettings> clipboardSettings;
};

enum class EnforcementStepKind { setup, acknowledge };

struct EnforcementStep {
    QString id;
    EnforcementStepKind kind = EnforcementStepKind::acknowledge;
    QString titleKey;
    QString descriptionKey;
    std::optional<QString> valueLabel;

    bool operator==(const EnforcementStep&) const = default;
};

struct EnforcementResult {
    EnforcedClientSettings settings;
    QList<EnforcementStep> steps;
};

// The settings controller's operations that applying a step uses.
class EnforcementSettingsController {
public:
    virtual ~EnforcementSettingsController() = default;
    virtual QCoro::Task<void> saveAutoLock(bool enabled) = 0;
    virtual QCoro::Task<void> setInactivityLockTime(QString seconds) = 0;
    virtual QCoro::Task<void> saveBackgroundLock(bool enabled) = 0;
    virtual QCoro::Task<void> changeRemoveSensitiveFromClipboard(bool enabled) = 0;
    virtual QCoro::Task<void> changeRemoveSensitiveFromClipboardTime(ClipboardTimer timer) = 0;
};

// One requirement: whether it applies, whether the user meets it, how it is described and how it is met.
// The user's settings come from the preferences store (the locking options and the clipboard preferences).
class SettingEnforcement {
public:
    virtual ~SettingEnforcement() = default;
    virtual QString id() const = 0;
    virtual bool isEnforced(const EnforcedClientSettings& settings) const = 0;
    virtual bool isCompliant(const EnforcedClientSettings& settings, const SharedPreferences& preferences) const = 0;
    virtual EnforcementStep describe(const EnforcedClientSettings& settings) const = 0;
    virtual QCoro::Task<void> apply(EnforcedClientSettings settings,
                                    EnforcementSettingsController& controller) const = 0;
};

// The enforcers in registry order: biometric, autoLock, backgroundLock, clearClipboard.
const QList<const SettingEnforcement*>& enforcementRegistry();
const SettingEnforcement* enforcerById(const QString& id);

class EnforcedSettingsResolver {
public:
    explicit EnforcedSettingsResolver(const PolicyManager& policies) : policies_(policies) {}
    EnforcedClientSettings resolve(const EnforcedSettingsSource& source) const;
    // The group-policy part: an idle lock and a clipboard time limit, in seconds.
    EnforcedClientSettings gpoSnapshot() const;

private:
    const PolicyManager& policies_;
};

class EnforcementEvaluator {
public:
    EnforcementEvaluator(const PolicyManager& policies, const SharedPreferences& preferences)
        : resolver_(policies), preferences_(preferences) {}
    // The merged settings and, in registry order, a step for each enforced requirement the user does not meet.
    QCoro::Task<EnforcementResult> evaluate(const EnforcedSettingsSource& source) const;

private:
    EnforcedSettingsResolver resolver_;
    const SharedPreferences& preferences_;
};

// Whether entries of the user's own vault may leave the program.
struct UserVaultExportPolicy {
    bool blocked = true;

    static UserVaultExportPolicy cloud(const std::optional<biz::SystemSettings>& systemSettings);
    static UserVaultExportPolicy zorv(const std::optional<zorv::DataSourceSettings>& dataSourceSettings);

    QList<std::shared_ptr<biz::DecryptedEntry>>
    filterEntries(const QList<std::shared_ptr<biz::DecryptedEntry>>& entries,
                  const std::optional<QString>& userVaultId) const;
    static bool isUserVaultEntry(const biz::DecryptedEntry& entry, const std::optional<QString>& userVaultId);
};

} // namespace strovane
