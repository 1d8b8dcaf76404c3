#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace strovane {

// Turns the desktop's lock and sleep signals into the host calls of the screen-lock channel:
// "onLockStateChanged" {"locked": bool} and "onSleepStateChanged" {"sleeping": bool}.
// Sources: logind's Lock/Unlock of this session and PrepareForSleep (system bus), and the
// screensaver's ActiveChanged (session bus). Where no bus answers, it simply never calls.
class ScreenLockSignals : public QObject {
    Q_OBJECT
public:
    explicit ScreenLockSignals(QObject* parent = nullptr);

    // How many of the sources could be subscribed.
    int subscribedSources() const { return subscribed_; }

signals:
    void nativeCall(const QString& method, const QVariantMap& arguments);

private slots:
    void onSessionLock();
    void onSessionUnlock();
    void onPrepareForSleep(bool sleeping);
    void onScreenSaverActiveChanged(bool active);

private:
    int subscribed_ = 0;
};

} // namespace strovane
