#pragma once

#include "core/async/shared_result.h"
#include "core/rx/change_notifier.h"
#include "state/app/menu_index.h"
#include "store/appdb/application_rows.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace strovane {

// The models come with their own layers; the view state only holds them.
class Vault;
class ZorvVault;
class DecryptedEntry;
class PartialConnectionModel;

// What the user had open in one data source, so switching back restores it.
struct AppState {
    QString id;
    std::shared_ptr<const Vault> vault;
    std::shared_ptr<const ZorvVault> zorvVault;
    std::shared_ptr<const DecryptedEntry> entry;
    MenuIndex menuIndex = MenuIndex::empty;
};

// In-memory view state of the application window: one AppState per data source, two window flags, the request
// to reload the data-source list and the unlock gate. Nothing here is stored. UI thread only.
class ApplicationNotifier : public rx::ChangeNotifier {
    Q_OBJECT

public:
    // `currentApplicationId` gives the desktop menu bar's current data source; empty: the shell bridge's.
    explicit ApplicationNotifier(std::function<std::optional<QString>()> currentApplicationId = {},
                                 QObject* parent = nullptr);

    // Adds a state for every server row, then every cloud row, whose id is present and new; notifies once.
    void addAppState(const QList<appdb::BusinessApplication>& cloudRows,
                     const QList<appdb::ZorvApplication>& serverRows);
    const AppState* getAppStateBySpaceId(const QString& id) const;
    const AppState* getCurrentAppState() const;

    void setCurrentAppStateEntry(std::shared_ptr<const DecryptedEntry> entry);
    void setCurrentAppStateVault(std::shared_ptr<const Vault> vault);
    void setCurrentAppStateVault(std::shared_ptr<const ZorvVault> vault);
    // A value of any other kind changes nothing but still notifies.
    template <typename T> void setCurrentAppStateVault(const std::shared_ptr<const T>&) { notifyListeners(); }
    // Clears the entry of the current state.
    void setCurrentAppStateMenuIndex(MenuIndex index);
    // Clears the entry of the current state; the node itself is not kept.
    void setCurrentAppStatePartialConnection(const PartialConnectionModel* node);

    bool getWindowMaximized() const { return windowMaximized_; }
    void setWindowMaximized(bool maximized);
    bool skipForcePrompt() const { return skipForcePrompt_; }
    void setSkipForcePrompt(bool skip);

    // Queues one reloadAppList() event; listeners get it from the event loop.
    void dispatchReloadAppListController();

    // The unlock gate: await gate() to wait until the application is unlocked.
    SharedResult<bool> gate() const { return completer_; }
    bool completed() const { return completed_; }
    void complete();
    void resetCompleter();

signals:
    void reloadAppList();

private:
    AppState* current();

    std::function<std::optional<QString>()> currentApplicationId_;
    QHash<QString, AppState> appStates_;
    bool windowMaximized_ = false;
    bool skipForcePrompt_ = false;
    SharedResult<bool> completer_;
    bool completed_ = false;
};

} // namespace strovane
