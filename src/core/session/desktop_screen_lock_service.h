#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace strovane {

class ScreenLockSignals;

// Tells when the desktop is locked or asleep: folds the host's lock and sleep calls into one
// value (locked or sleeping) and emits each change. UI thread only.
class DesktopScreenLockService : public QObject {
    Q_OBJECT
public:
    // The process-wide service.
    static DesktopScreenLockService& instance();

    // A separate service (tests); the program uses instance().
    explicit DesktopScreenLockService(QObject* parent = nullptr);

    // Starts listening to the desktop's signals; a second call does nothing.
    void initialize();
    bool isInitialized() const { return initialized_; }

    bool locked() const { return locked_; }
    bool sleeping() const { return sleeping_; }

    // One host call: "onLockStateChanged" {"locked"} or "onSleepStateChanged" {"sleeping"};
    // anything else is ignored, and a flag that cannot be read counts as false.
    void handleNative(const QString& method, const QVariant& arguments);

signals:
    // The combined state; the first call always emits, later ones only on a change.
    void stateChanged(bool lockedOrSleeping);

private:
    bool locked_ = false;
    bool sleeping_ = false;
    bool emitted_ = false;
    bool lastEmitted_ = false;
    bool initialized_ = false;
    ScreenLockSignals* signals_ = nullptr;
};

} // namespace strovane
