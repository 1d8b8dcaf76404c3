#pragma once

#include "core/time/clock.h"
#include "model/client/clipboard_timer.h"
#include "platform/clipboard/system_clipboard.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace strovane {

class SharedPreferences;

// Clears the clipboard when the delay the user chose after copying a secret has passed. One timer;
// every new copy restarts it.
class ClipboardService {
public:
    // `preferences` gives the open preferences store, or null before start-up made it.
    ClipboardService(std::function<SharedPreferences*()> preferences, SystemClipboard& clipboard,
                     Clock& clock = Clock::system());

    static constexpr const char* removeSensitiveKey = "removeSensitiveFromKeyboard";
    static constexpr const char* clipboardTimerKey = "clipboardTimer";

    // (Re)starts the timer when clearing is on and a delay is chosen. Throws StateError
    // "RefHolder not initialized" without a preferences store.
    void startClipboardTimer();
    bool isTimerRunning() const { return timer_ && timer_->isActive(); }

private:
    void cancelClipboardTimer();
    void timerFinished();
    qint64 timerIndex(SharedPreferences& prefs) const;

    std::function<SharedPreferences*()> preferences_;
    SystemClipboard& clipboard_;
    Clock& clock_;
    std::shared_ptr<ScheduledCall> timer_;
};

} // namespace strovane
