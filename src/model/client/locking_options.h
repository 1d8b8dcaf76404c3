#pragma once

#include <QJsonObject>
#include <QString>

#include <chrono>

namespace strovane {

class SharedPreferences;

// The lock method chosen in the settings; the settings screens dispatch on the index.
enum class SettingLockingOptions { None, UseMasterPassword, UseBiometricLock, UseWindowsCredentials };

// The selectable inactivity delays, by stored index.
enum class AutoLockTime { ThirtySeconds, OneMinute, TwoMinutes, ThreeMinutes, FourMinutes, FiveMinutes };

struct AutoLockTimeHelper {
    static std::chrono::seconds getDurationFromAutoLockTime(AutoLockTime time);
    // The longest delay that does not exceed `seconds`; a request that is not exactly selectable is logged.
    static AutoLockTime getAutoLockTimeFromDuration(qint64 seconds);
    // The warning getAutoLockTimeFromDuration logs, or empty when the request is selectable.
    static QString notSelectableWarning(qint64 requested, AutoLockTime chosen);
};

// A stored index clamped into the table (negative gives 30 s, above 5 gives 5 minutes).
AutoLockTime autoLockTimeFor(qint64 index);

// The application-lock settings stored under "lockingOptions". Callers change fields and save the whole record back.
// At most one of usePIN, useBiometric and useWindowsCredentials is true.
struct LockingOptions {
    static constexpr const char* preferenceKey = "lockingOptions";

    bool appIsLocked = false;
    bool useBiometric = false;
    bool usePIN = false;
    bool useWindowsCredentials = false;
    bool lockWhenPause = false;
    qint64 lockWhenPauseTimestamp = 0; // milliseconds since the epoch; 0 = none
    qint64 selectedPauseTime = 0;      // index of the background-lock delay
    bool lockWhenInactive = false;
    qint64 lockWhenInactiveTimestamp = 0; // inactivity deadline, milliseconds since the epoch; 0 = none
    qint64 selectedInactiveTime = 0;      // index of an AutoLockTime
    bool skipLocked = false;              // a system dialog the program opened has the focus

    bool hasUnlockMethod() const { return usePIN || useBiometric || useWindowsCredentials; }
    void resetAuthentificationOptions();

    // Every key, in declaration order; nothing is left out.
    QString toJsonText() const;
    // Missing or null keys give their defaults. A value of the wrong type makes the whole record the defaults:
    // a damaged preference must never stop start-up.
    static LockingOptions fromJson(const QJsonObject& json);

    bool operator==(const LockingOptions&) const = default;
};

// Reads "lockingOptions" from the values the store holds in memory; no text, or text that is no valid object,
// gives the defaults.
LockingOptions readLockingOptions(const SharedPreferences& preferences);

} // namespace strovane
