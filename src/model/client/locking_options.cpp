#include "model/client/locking_options.h"

#include "core/helpers/string_helper.h"
#include "core/log/log_helper.h"
#include "core/prefs/shared_preferences.h"

#include <QJsonValue>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace strovane {

namespace {

constexpr std::array<AutoLockTime, 6> allAutoLockTimes = {
    AutoLockTime::ThirtySeconds, AutoLockTime::OneMinute,   AutoLockTime::TwoMinutes,
    AutoLockTime::ThreeMinutes,  AutoLockTime::FourMinutes, AutoLockTime::FiveMinutes,
};

struct WrongType : std::runtime_error {
    WrongType() : std::runtime_error("wrong JSON type") {}
};

bool readBool(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isNull() || value.isUndefined())
        return false;
    if (!value.isBool())
        throw WrongType();
    return value.toBool();
}

qint64 readInt(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isNull() || value.isUndefined())
        return 0;
    if (!value.isDouble())
        throw WrongType();
    const double number = std::trunc(value.toDouble());
    // Out-of-range numbers cannot be a stored index or time stamp; they count as damage.
    if (!std::isfinite(number) || std::abs(number) > 9.0e15)
        throw WrongType();
    return static_cast<qint64>(number);
}

} // namespace

std::chrono::seconds AutoLockTimeHelper::getDurationFromAutoLockTime(AutoLockTime time) {
    switch (static_cast<int>(time)) {
    case 0:
        return std::chrono::seconds(30);
    case 1:
        return std::chrono::seconds(60);
    case 2:
        return std::chrono::seconds(120);
    case 3:
        return std::chrono::seconds(180);
    case 4:
        return std::chrono::seconds(240);
    default:
        return std::chrono::seconds(300);
    }
}

QString AutoLockTimeHelper::notSelectableWarning(qint64 requested, AutoLockTime chosen) {
    const qint64 chosenSeconds = getDurationFromAutoLockTime(chosen).count();
    if (requested == chosenSeconds)
        return {};
    return QStringLiteral("Auto-lock duration %1s is not selectable, applying the closest shorter option of %2s")
        .arg(requested)
        .arg(chosenSeconds);
}

AutoLockTime AutoLockTimeHelper::getAutoLockTimeFromDuration(qint64 seconds) {
    qint64 best = -1;
    AutoLockTime choice = AutoLockTime::ThirtySeconds;
    for (AutoLockTime member : allAutoLockTimes) {
        const qint64 c = getDurationFromAutoLockTime(member).count();
        if (c >= 0 && seconds >= c && best < c) {
            best = c;
            choice = member;
        }
    }
    if (seconds != best)
        LogHelper::writeInLog(notSelectableWarning(seconds, choice), LogLevel::warning);
    return choice;
}

AutoLockTime autoLockTimeFor(qint64 index) {
    return allAutoLockTimes[static_cast<size_t>(std::clamp<qint64>(index, 0, 5))];
}

void LockingOptions::resetAuthentificationOptions() {
    usePIN = false;
    useBiometric = false;
    useWindowsCredentials = false;
}

QString LockingOptions::toJsonText() const {
    return StringHelper::jsonEncodeSafe(StringHelper::OrderedMembers{
        {QStringLiteral("appIsLocked"), appIsLocked},
        {QStringLiteral("useBiometric"), useBiometric},
        {QStringLiteral("usePIN"), usePIN},
        {QStringLiteral("useWindowsCredentials"), useWindowsCredentials},
        {QStringLiteral("lockWhenPause"), lockWhenPause},
        {QStringLiteral("lockWhenPauseTimestamp"), lockWhenPauseTimestamp},
        {QStringLiteral("selectedPauseTime"), selectedPauseTime},
        {QStringLiteral("lockWhenInactive"), lockWhenInactive},
        {QStringLiteral("lockWhenInactiveTimestamp"), lockWhenInactiveTimestamp},
        {QStringLiteral("selectedInactiveTime"), selectedInactiveTime},
        {QStringLiteral("skipLocked"), skipLocked},
    });
}

LockingOptions LockingOptions::fromJson(const QJsonObject& json) {
    try {
        LockingOptions options;
        options.appIsLocked = readBool(json, "appIsLocked");
        options.useBiometric = readBool(json, "useBiometric");
        options.usePIN = readBool(json, "usePIN");
        options.useWindowsCredentials = readBool(json, "useWindowsCredentials");
        options.lockWhenPause = readBool(json, "lockWhenPause");
        options.lockWhenPauseTimestamp = readInt(json, "lockWhenPauseTimestamp");
        options.selectedPauseTime = readInt(json, "selectedPauseTime");
        options.lockWhenInactive = readBool(json, "lockWhenInactive");
        options.lockWhenInactiveTimestamp = readInt(json, "lockWhenInactiveTimestamp");
        options.selectedInactiveTime = readInt(json, "selectedInactiveTime");
        options.skipLocked = readBool(json, "skipLocked");
        return options;
    } catch (const WrongType&) {
        LogHelper::writeInLog(QStringLiteral("lockingOptions: stored value has a wrong type, using the defaults"),
                              LogLevel::warning);
        return {};
    }
}

LockingOptions readLockingOptions(const SharedPreferences& preferences) {
    const std::optional<QString> text = preferences.getString(QLatin1String(LockingOptions::preferenceKey));
    if (!text)
        return {};
    const QJsonValue decoded = StringHelper::jsonDecodeSafe(*text);
    if (!decoded.isObject())
        return {};
    return LockingOptions::fromJson(decoded.toObject());
}

} // namespace strovane
