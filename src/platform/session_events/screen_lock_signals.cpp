#include "platform/session_events/screen_lock_signals.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <unistd.h>

namespace strovane {

namespace {
const QString login1Service = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString login1Manager = QStringLiteral("org.freedesktop.login1.Manager");
const QString login1Session = QStringLiteral("org.freedesktop.login1.Session");
} // namespace

// QtDBus subscribes to bus signals by slot signature only; there is no functor form.
ScreenLockSignals::ScreenLockSignals(QObject* parent) : QObject(parent) {
    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        if (system.connect(login1Service, login1Path, login1Manager, QStringLiteral("PrepareForSleep"), this,
                           SLOT(onPrepareForSleep(bool)))) {
            ++subscribed_;
        }
        QDBusMessage call =
            QDBusMessage::createMethodCall(login1Service, login1Path, login1Manager, QStringLiteral("GetSessionByPID"));
        call << quint32(getpid());
        const QDBusReply<QDBusObjectPath> session = system.call(call, QDBus::Block, 2000);
        if (session.isValid()) {
            const QString path = session.value().path();
            if (system.connect(login1Service, path, login1Session, QStringLiteral("Lock"), this,
                               SLOT(onSessionLock())) &&
                system.connect(login1Service, path, login1Session, QStringLiteral("Unlock"), this,
                               SLOT(onSessionUnlock()))) {
                ++subscribed_;
            }
        }
    }
    QDBusConnection sessionBus = QDBusConnection::sessionBus();
    if (sessionBus.isConnected()) {
        for (const QString& service :
             {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver")}) {
            const QString path = QLatin1Char('/') + QString(service).replace(QLatin1Char('.'), QLatin1Char('/'));
            if (sessionBus.connect(QString(), path, service, QStringLiteral("ActiveChanged"), this,
                                   SLOT(onScreenSaverActiveChanged(bool)))) {
                ++subscribed_;
            }
        }
    }
}

void ScreenLockSignals::onSessionLock() {
    emit nativeCall(QStringLiteral("onLockStateChanged"), {{QStringLiteral("locked"), true}});
}

void ScreenLockSignals::onSessionUnlock() {
    emit nativeCall(QStringLiteral("onLockStateChanged"), {{QStringLiteral("locked"), false}});
}

void ScreenLockSignals::onPrepareForSleep(bool sleeping) {
    emit nativeCall(QStringLiteral("onSleepStateChanged"), {{QStringLiteral("sleeping"), sleeping}});
}

void ScreenLockSignals::onScreenSaverActiveChanged(bool active) {
    emit nativeCall(QStringLiteral("onLockStateChanged"), {{QStringLiteral("locked"), active}});
}

} // namespace strovane
