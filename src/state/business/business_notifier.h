#pragma once

// The cloud shell's notifier: its main section, kept in step with the application-wide menu
// index, and the current organisation's system settings.

#include "core/rx/rx.h"
#include "model/business/generated/enums/menu_index.h"
#include "model/business/generated/system_settings.h"

#include <functional>
#include <optional>

namespace strovane::biz {

// The application-wide menu index that every shell follows (null until a section is chosen).
inline const rx::StateProvider<std::optional<MenuIndex>> menuIndexesProvider{"menuIndexesProvider", rx::KeepAlive,
                                                                             std::optional<MenuIndex>{}};

class BusinessNotifier : public rx::ChangeNotifier {
public:
    // Records a section as the current application state's menu index; empty while the main
    // navigator does not exist.
    using AppStateRecorder = std::function<void(MenuIndex)>;

    // Subscribes to the application-wide menu index through the root container. Throws
    // std::logic_error("RefHolder not initialized") before start-up has set it.
    explicit BusinessNotifier(AppStateRecorder recorder = {}, QObject* parent = nullptr);
    ~BusinessNotifier() override;

    MenuIndex menuIndex() const { return menuIndex_; }
    const std::optional<SystemSettings>& settings() const { return settings_; }
    bool navigating() const { return navigating_; }

    void navigateToMenuIndex(MenuIndex index, bool setAppState = true);
    void changeSettings(std::optional<SystemSettings> settings);
    // Forgets the settings without telling anyone.
    void clearNotifier();
    void dispose();

private:
    void onAppMenuIndex(const std::optional<MenuIndex>& value);
    void recordAppState(MenuIndex index);

    MenuIndex menuIndex_ = MenuIndex::empty;
    std::optional<SystemSettings> settings_;
    bool navigating_ = false;
    AppStateRecorder recorder_;
    std::optional<rx::ProviderSubscription> subscription_;
};

} // namespace strovane::biz
