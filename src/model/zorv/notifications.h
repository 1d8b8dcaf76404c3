#pragma once

// Server notifications: what a user may send, and what a click on a local notification does.

#include "model/zorv/generated/enums/secure_message_permission.h"
#include "model/zorv/generated/user_notification.h"
#include "model/zorv/generated/zorv_notification_payload.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace strovane::zorv {

// The data-source setting read as a position; none or an unknown one allows everything.
SecureMessagePermission secureMessagePermissionOf(const std::optional<qint64>& setting);

// What the click on a local notification needs of the desktop shell, which fills it.
class NotificationClickShell {
public:
    virtual ~NotificationClickShell() = default;
    // Shows the main window; done once it is shown.
    virtual QCoro::Task<void> showMainWindow() = 0;
    // The server data source of that id in the application database, when there is one.
    virtual std::optional<QString> findServerDataSource(const QString& id) = 0;
    virtual std::optional<QString> selectedDataSource() = 0;
    // Switches the selected data source as the data-source switcher does.
    virtual void selectDataSource(const QString& id) = 0;
    // The id of the first vault of the current vault list with this name.
    virtual std::optional<QString> vaultIdByName(const QString& name) = 0;
    // The launch intent the server shell consumes to open the entry, the vault or the notifications.
    virtual void emitLaunchIntent(const std::optional<QString>& applicationId, const std::optional<QString>& entryId,
                                  const std::optional<QString>& vaultId, std::optional<bool> openNotifications) = 0;
};

// The click on a local notification: its payload names the data source and the fields name the
// vault and entry. A payload that is not a JSON object fails (cm::ReadError) before the window shows.
QCoro::Task<void> actionWithPayload(QString payload, NotificationClickShell& shell);

} // namespace strovane::zorv
