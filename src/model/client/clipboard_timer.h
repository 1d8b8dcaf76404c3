#pragma once

#include <QtGlobal>

#include <chrono>
#include <optional>

namespace strovane {

// The delays the user can choose for clearing copied secrets, by their stored position
// ("clipboardTimer"); Never clears nothing.
enum class ClipboardTimer { ThirtySeconds, OneMinute, TwoMinutes, ThreeMinutes, FourMinutes, FiveMinutes, Never };

struct ClipboardTimerHelper {
    // 30 to 300 seconds; absent for Never and for positions outside the list.
    static std::optional<std::chrono::seconds> getDurationFromClipboardTimer(qint64 position);
    static std::optional<std::chrono::seconds> getDurationFromClipboardTimer(ClipboardTimer timer) {
        return getDurationFromClipboardTimer(static_cast<qint64>(timer));
    }
    // 60, 120, 180, 240 and 300 seconds map to their minutes; every other delay to thirty seconds.
    static ClipboardTimer timerForDelay(qint64 seconds);
};

} // namespace strovane
