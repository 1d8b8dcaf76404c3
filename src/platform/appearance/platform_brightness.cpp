#include "platform/appearance/platform_brightness.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace strovane {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// The portal's scheme: 1 prefers dark, 2 prefers light, anything else says nothing.
std::optional<bool> schemeToDark(const QVariant& value) {
    QVariant v = value;
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    if (scheme == 1)
        return true;
    if (scheme == 2)
        return false;
    return std::nullopt;
}

} // namespace

PlatformBrightness& PlatformBrightness::instance() {
    static PlatformBrightness* service = new PlatformBrightness();
    return *service;
}

PlatformBrightness::PlatformBrightness() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        paletteDark_ = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    readPortal();
}

void PlatformBrightness::readPortal() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << kNamespace << kKey;
    // A missing portal must not hold up start-up.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 300);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        portal_ = schemeToDark(reply.arguments().first());
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
}

void PlatformBrightness::onPortalSettingChanged(const QString& nameSpace, const QString& key,
                                                const QDBusVariant& value) {
    if (nameSpace != kNamespace || key != kKey)
        return;
    portal_ = schemeToDark(value.variant());
    emit changed();
}

bool PlatformBrightness::isDark() const {
    if (override_)
        return *override_;
    if (portal_)
        return *portal_;
    return paletteDark_;
}

void PlatformBrightness::setOverride(std::optional<bool> dark) {
    if (override_ == dark)
        return;
    override_ = dark;
    emit changed();
}

} // namespace strovane
