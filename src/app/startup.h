#pragma once

#include "app/window_mode.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

namespace strovane {

class AppExit;
class SharedPreferences;
class SingleInstance;
namespace rx {
class ChangeNotifierRegistry;
class ProviderContainer;
} // namespace rx

// Values that start-up fills once per process and other code reads.
struct ProcessState {
    SharedPreferences* preferences = nullptr;
    bool developerMode = false; // preference "devActivated"
    bool quickAccess = false;   // true only in the quick-access window's process
    int treeViewWidth = 0;      // preference "treeviewSize"
};

ProcessState& processState();

// The start-up routine of every process of the program: the common prelude, then the window
// mode chosen by the command line.
class Startup {
public:
    // `singleInstanceSocket` empty: the user's default socket.
    explicit Startup(QStringList arguments, QString singleInstanceSocket = {});
    ~Startup();

    // Runs start-up up to showing the first window. Returns false when the process should end.
    bool run();

    WindowMode mode() const { return mode_; }
    QWidget* window() const { return window_.get(); }
    rx::ProviderContainer* container() const { return container_.get(); }
    // The orderly exit that closing the main window starts; null in other windows.
    const AppExit* appExit() const { return appExit_.get(); }

private:
    void runPrelude();
    bool startMainWindow();
    void startSecondaryWindow();
    // Closing the main window ends the program through the orderly exit.
    void wireMainWindowExit();

    QStringList arguments_;
    QString singleInstanceSocket_;
    WindowMode mode_ = WindowMode::Main;
    std::shared_ptr<SharedPreferences> preferences_;
    // This window's provider container; RefHolder hands it to code outside the widget tree.
    std::unique_ptr<rx::ProviderContainer> container_;
    // The main window's shared models (offline state, cloud users and groups).
    std::unique_ptr<rx::ChangeNotifierRegistry> notifiers_;
    std::unique_ptr<SingleInstance> singleInstance_;
    std::unique_ptr<QWidget> window_;
    // The main window's process opens the offline cache and closes it when start-up goes.
    std::optional<QCoro::Task<void>> storesOpening_;
    std::unique_ptr<AppExit> appExit_;
    std::unique_ptr<QObject> closeFilter_;
};

} // namespace strovane
