#pragma once

// Whether the signed-in user may force a check-in, check out a privileged account, use privileged access on an
// entry at all, or open the entry as a web-based session inside the program; decided from the tree node and
// the application state, without asking the server.

#include "model/connection/generated/enums/vpn_application.h"
#include "model/zorv/administrative_permissions.h"
#include "model/zorv/generated/partial_connection_model.h"
#include "model/zorv/generated/zorv_vault.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <memory>
#include <optional>

namespace strovane::zorv {

// The login access rights these checks read.
struct ZorvLoginAccessRights {
    bool hasAccessCheckinOverride = false;
    bool hasAccessPamManageCredentials = false;
    bool hasAccessToZorvViaYelgo = false;
    bool hasAccessToZorvViaSkiplane = false;
    QStringList ownedVaults;
};

// What the checks read of the application state: the login access rights, the signed-in user and the vault
// list. The state layer installs the real one; the default knows nothing (checks made before those models
// load answer as the rules say for missing data).
class ZorvSessionCheckContext {
public:
    virtual ~ZorvSessionCheckContext() = default;
    virtual std::optional<ZorvLoginAccessRights> loginAccess() const { return std::nullopt; }
    // Waits for the login access rights when they are being fetched.
    virtual QCoro::Task<std::optional<ZorvLoginAccessRights>> currentLoginAccess() { co_return loginAccess(); }
    virtual std::optional<QString> currentUserId() const { return std::nullopt; }
    virtual std::optional<ZorvVault> vaultById(const QString& /*vaultId*/) const { return std::nullopt; }
    virtual std::optional<ZorvVault> currentVault() const { return std::nullopt; }
    virtual QString currentApplicationId() const { return {}; }

    static ZorvSessionCheckContext& current();
    static void install(std::shared_ptr<ZorvSessionCheckContext> context);
};

struct ZorvWebBasedSessionData {
    bool isGateway = false;
    bool credentialsUsable = false;
};

class ZorvSessionChecks {
public:
    using Node = std::shared_ptr<PartialConnectionModel>;

    static bool canForceCheckIn(const Node& node);
    static bool canPamForceCheckIn(const Node& node);
    static bool canPamCheckOut(const Node& node);
    static bool isPamAllowed(const Node& node);
    static bool hasActivePamCheckout(const PartialConnectionModel& node);
    static bool hasCheckoutInRevokingStance(const PartialConnectionModel& node);
    static std::optional<QString> pamUnavailableReasonKey(const Node& node);
    static QString pamUnavailableMessage(const Node& node);
    static QCoro::Task<ZorvWebBasedSessionPermissions> canOpenWebBasedSession(Node node);
    static ZorvWebBasedSessionData readWebBasedSessionData(const std::optional<OrderedMap<cm::RawJson>>& data,
                                                           bool canViewPassword);
    // A position or its text, or a member's exact name; nothing otherwise.
    static std::optional<cm::VPNApplication> vpnApplicationFromJson(const QJsonValue& value);

    static const QList<qint64>& restrictedAccounts();
    static const QList<qint64>& unRestrictedAccounts();
};

} // namespace strovane::zorv
