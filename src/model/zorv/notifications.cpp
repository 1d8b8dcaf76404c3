#include "model/zorv/notifications.h"

namespace strovane::zorv {

namespace {

std::optional<QString> fieldValue(const ZorvNotificationPayload& payload, QLatin1String name) {
    if (!payload.fields)
        return std::nullopt;
    for (const NotificationFieldKeyword& f : *payload.fields)
        if (f.name == name)
            return f.value;
    return std::nullopt;
}

} // namespace

bool UserNotification::isUnread() const {
    return status.value_or(0) == 0;
}

SecureMessagePermission secureMessagePermissionOf(const std::optional<qint64>& setting) {
    if (setting && *setting >= 0 && *setting <= 2)
        return static_cast<SecureMessagePermission>(*setting);
    return SecureMessagePermission::MessagesWithAttachments;
}

QCoro::Task<void> actionWithPayload(QString payload, NotificationClickShell& shell) {
    const QByteArray text = payload.toUtf8();
    const ZorvNotificationPayload data = ZorvNotificationPayload::fromJson(QByteArrayView(text));
    QCoro::Task<void> shown = shell.showMainWindow();
    co_await std::move(shown);
    const std::optional<QString> appId = shell.findServerDataSource(data.zorvAppId);
    std::optional<QString> vaultId = fieldValue(data, QLatin1String("lblRepositoryID"));
    const std::optional<QString> vaultName = fieldValue(data, QLatin1String("lblVaultName"));
    const std::optional<QString> entryId = fieldValue(data, QLatin1String("lblEntryID"));
    if (appId && shell.selectedDataSource() != appId)
        shell.selectDataSource(*appId);
    if (!vaultId)
        vaultId = vaultName ? shell.vaultIdByName(*vaultName) : std::nullopt;
    shell.emitLaunchIntent(appId, entryId, vaultId, entryId ? std::nullopt : std::optional<bool>(true));
}

} // namespace strovane::zorv
