#include "state/app/application_notifier.h"

#include "net/net_services.h"

namespace strovane {

ApplicationNotifier::ApplicationNotifier(std::function<std::optional<QString>()> currentApplicationId, QObject* parent)
    : rx::ChangeNotifier(parent), currentApplicationId_(std::move(currentApplicationId)) {
    if (!currentApplicationId_)
        currentApplicationId_ = [] {
            return NetServices::current().shellOrDefault().currentDesktopApplicationId();
        };
}

void ApplicationNotifier::addAppState(const QList<appdb::BusinessApplication>& cloudRows,
                                      const QList<appdb::ZorvApplication>& serverRows) {
    const auto add = [this](const std::optional<QString>& id) {
        if (id && !appStates_.contains(*id))
            appStates_.insert(*id, AppState{*id, nullptr, nullptr, nullptr, MenuIndex::empty});
    };
    for (const appdb::ZorvApplication& row : serverRows)
        add(row.id);
    for (const appdb::BusinessApplication& row : cloudRows)
        add(row.id);
    notifyListeners();
}

const AppState* ApplicationNotifier::getAppStateBySpaceId(const QString& id) const {
    const auto it = appStates_.constFind(id);
    return it == appStates_.cend() ? nullptr : &it.value();
}

AppState* ApplicationNotifier::current() {
    const std::optional<QString> id = currentApplicationId_();
    if (!id)
        return nullptr;
    const auto it = appStates_.find(*id);
    return it == appStates_.end() ? nullptr : &it.value();
}

const AppState* ApplicationNotifier::getCurrentAppState() const {
    return const_cast<ApplicationNotifier*>(this)->current();
}

void ApplicationNotifier::setCurrentAppStateEntry(std::shared_ptr<const DecryptedEntry> entry) {
    if (AppState* state = current())
        state->entry = std::move(entry);
    notifyListeners();
}

void ApplicationNotifier::setCurrentAppStateVault(std::shared_ptr<const Vault> vault) {
    if (AppState* state = current())
        state->vault = std::move(vault);
    notifyListeners();
}

void ApplicationNotifier::setCurrentAppStateVault(std::shared_ptr<const ZorvVault> vault) {
    if (AppState* state = current())
        state->zorvVault = std::move(vault);
    notifyListeners();
}

void ApplicationNotifier::setCurrentAppStateMenuIndex(MenuIndex index) {
    if (AppState* state = current()) {
        state->menuIndex = index;
        state->entry.reset();
    }
    notifyListeners();
}

void ApplicationNotifier::setCurrentAppStatePartialConnection(const PartialConnectionModel*) {
    if (AppState* state = current())
        state->entry.reset();
    notifyListeners();
}

void ApplicationNotifier::setWindowMaximized(bool maximized) {
    windowMaximized_ = maximized;
    notifyListeners();
}

void ApplicationNotifier::setSkipForcePrompt(bool skip) {
    skipForcePrompt_ = skip;
    notifyListeners();
}

void ApplicationNotifier::dispatchReloadAppListController() {
    QMetaObject::invokeMethod(this, &ApplicationNotifier::reloadAppList, Qt::QueuedConnection);
}

void ApplicationNotifier::complete() {
    if (completed_)
        return;
    completer_.complete(true);
    completed_ = true;
}

void ApplicationNotifier::resetCompleter() {
    if (!completed_)
        return;
    completer_ = SharedResult<bool>();
    completed_ = false;
}

} // namespace strovane
