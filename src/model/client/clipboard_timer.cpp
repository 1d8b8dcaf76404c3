#include "model/client/clipboard_timer.h"

namespace strovane {

std::optional<std::chrono::seconds> ClipboardTimerHelper::getDurationFromClipboardTimer(qint64 position) {
    static constexpr int delays[] = {30, 60, 120, 180, 240, 300};
    if (position < 0 || position >= static_cast<qint64>(std::size(delays)))
        return std::nullopt;
    return std::chrono::seconds(delays[position]);
}

ClipboardTimer ClipboardTimerHelper::timerForDelay(qint64 seconds) {
    switch (seconds) {
    case 60:
        return ClipboardTimer::OneMinute;
    case 120:
        return ClipboardTimer::TwoMinutes;
    case 180:
        return ClipboardTimer::ThreeMinutes;
    case 240:
        return ClipboardTimer::FourMinutes;
    case 300:
        return ClipboardTimer::FiveMinutes;
    default:
        return ClipboardTimer::ThirtySeconds;
    }
}

} // namespace strovane
