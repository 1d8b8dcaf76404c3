#include "services/general/clipboard/clipboard_service.h"

#include "core/config/state_error.h"
#include "core/prefs/shared_preferences.h"

namespace strovane {

ClipboardService::ClipboardService(std::function<SharedPreferences*()> preferences, SystemClipboard& clipboard,
                                   Clock& clock)
    : preferences_(std::move(preferences)), clipboard_(clipboard), clock_(clock) {}

qint64 ClipboardService::timerIndex(SharedPreferences& prefs) const {
    return prefs.getInt(QLatin1String(clipboardTimerKey)).value_or(static_cast<qint64>(ClipboardTimer::Never));
}

void ClipboardService::startClipboardTimer() {
    SharedPreferences* prefs = preferences_ ? preferences_() : nullptr;
    if (!prefs)
        throw StateError("RefHolder not initialized");
    if (prefs->getBool(QLatin1String(removeSensitiveKey)) != true)
        return;
    const std::optional<std::chrono::seconds> delay =
        ClipboardTimerHelper::getDurationFromClipboardTimer(timerIndex(*prefs));
    if (!delay)
        return;
    cancelClipboardTimer();
    timer_ = clock_.schedule(*delay, [this] { timerFinished(); });
}

void ClipboardService::cancelClipboardTimer() {
    if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
}

void ClipboardService::timerFinished() {
    timer_.reset();
    SharedPreferences* prefs = preferences_ ? preferences_() : nullptr;
    if (!prefs || timerIndex(*prefs) == static_cast<qint64>(ClipboardTimer::Never))
        return;
    clipboard_.clear();
}

} // namespace strovane
