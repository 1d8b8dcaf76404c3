#include "state/business/business_notifier.h"

namespace strovane::biz {

BusinessNotifier::BusinessNotifier(AppStateRecorder recorder, QObject* parent)
    : rx::ChangeNotifier(parent), recorder_(std::move(recorder)) {
    subscription_.emplace(rx::RefHolder::ref().listen(
        menuIndexesProvider,
        [this](const std::optional<MenuIndex>*, const std::optional<MenuIndex>& next) { onAppMenuIndex(next); }, true));
}

BusinessNotifier::~BusinessNotifier() {
    dispose();
}

void BusinessNotifier::navigateToMenuIndex(MenuIndex index, bool setAppState) {
    menuIndex_ = index;
    navigating_ = true;
    rx::RefHolder::ref().notifier(menuIndexesProvider).setState(index);
    if (setAppState)
        recordAppState(index);
    notifyListeners();
}

void BusinessNotifier::changeSettings(std::optional<SystemSettings> settings) {
    settings_ = std::move(settings);
    notifyListeners();
}

void BusinessNotifier::clearNotifier() {
    settings_.reset();
}

void BusinessNotifier::dispose() {
    subscription_.reset();
}

void BusinessNotifier::onAppMenuIndex(const std::optional<MenuIndex>& value) {
    if (!value)
        return;
    if (navigating_) {
        // The echo of our own change (or whatever the state reports next) ends the navigation.
        navigating_ = false;
        return;
    }
    if (*value == menuIndex_)
        return;
    menuIndex_ = *value;
    recordAppState(*value);
    notifyListeners();
}

void BusinessNotifier::recordAppState(MenuIndex index) {
    if (recorder_)
        recorder_(index);
}

} // namespace strovane::biz
