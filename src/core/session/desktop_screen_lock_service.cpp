#include "core/session/desktop_screen_lock_service.h"

#include "platform/session_events/screen_lock_signals.h"

#include <QVariantMap>

namespace strovane {

namespace {

bool readBool(const QVariant& arguments, const QString& key) {
    if (arguments.typeId() != QMetaType::QVariantMap) {
        return false;
    }
    const QVariant value = arguments.toMap().value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

} // namespace

DesktopScreenLockService& DesktopScreenLockService::instance() {
    static auto* service = new DesktopScreenLockService;
    return *service;
}

DesktopScreenLockService::DesktopScreenLockService(QObject* parent) : QObject(parent) {}

void DesktopScreenLockService::initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    signals_ = new ScreenLockSignals(this);
    connect(signals_, &ScreenLockSignals::nativeCall, this,
            [this](const QString& method, const QVariantMap& arguments) { handleNative(method, arguments); });
}

void DesktopScreenLockService::handleNative(const QString& method, const QVariant& arguments) {
    if (method == QLatin1String("onLockStateChanged")) {
        locked_ = readBool(arguments, QStringLiteral("locked"));
    } else if (method == QLatin1String("onSleepStateChanged")) {
        sleeping_ = readBool(arguments, QStringLiteral("sleeping"));
    } else {
        return;
    }
    const bool combined = locked_ || sleeping_;
    if (!emitted_ || combined != lastEmitted_) {
        emitted_ = true;
        lastEmitted_ = combined;
        emit stateChanged(combined);
    }
}

} // namespace strovane
