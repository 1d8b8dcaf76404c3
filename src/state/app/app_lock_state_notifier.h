#pragma once

#include "core/rx/rx.h"
#include "services/app/app_utils.h"

namespace strovane {

// Whether the application is locked, as the stored locking options say; the main frame shows the lock screen while
// it is true. Whoever changes the lock stores the options first and then calls setLockApp().
class AppLockStateNotifier : public rx::Notifier<bool>, public AppLockStateSink {
public:
    // Reloads the preferences (the other window may have written them) and takes their locked flag.
    void setLockApp() override;

protected:
    bool build() override;

private:
    bool storedLock(bool reload);
};

inline const rx::NotifierProvider<AppLockStateNotifier> appLockStateNotifierProvider{"appLockStateNotifierProvider",
                                                                                     rx::KeepAlive};

} // namespace strovane
