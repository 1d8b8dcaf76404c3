#include "services/zorv/zorv_session_checks.h"

#include "core/i18n/translate.h"
#include "model/connection/generated/enums/connection_type.h"
#include "services/general/pam/pam_access_helper.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace strovane::zorv {

namespace {

std::shared_ptr<ZorvSessionCheckContext>& installed() {
    static std::shared_ptr<ZorvSessionCheckContext> context = std::make_shared<ZorvSessionCheckContext>();
    return context;
}

const QString kNilId = QStringLiteral("00000000-0000-0000-0000-000000000000");

QJsonValue valueOf(const std::optional<OrderedMap<cm::RawJson>>& data, const QString& key) {
    if (!data) {
        return QJsonValue(QJsonValue::Undefined);
    }
    const cm::RawJson* raw = data->find(key);
    if (!raw) {
        return QJsonValue(QJsonValue::Undefined);
    }
    return QJsonDocument::fromJson("[" + raw->text + "]").array().at(0);
}

bool anyCheckoutIn(const PartialConnectionModel& node, PamCheckoutStatus status) {
    for (const ZorvPamCheckout& checkout : node.pamCheckouts.value_or(QList<ZorvPamCheckout>{})) {
        if (checkout.status == status) {
            return true;
        }
    }
    return false;
}

bool owns(const std::optional<ZorvLoginAccessRights>& access, const QString& vaultId) {
    return access && access->ownedVaults.contains(vaultId);
}

} // namespace

ZorvSessionCheckContext& ZorvSessionCheckContext::current() {
    return *installed();
}

void ZorvSessionCheckContext::install(std::shared_ptr<ZorvSessionCheckContext> context) {
    installed() = context ? std::move(context) : std::make_shared<ZorvSessionCheckContext>();
}

const QList<qint64>& ZorvSessionChecks::restrictedAccounts() {
    static const QList<qint64> codes{1, 6, 12};
    return codes;
}

const QList<qint64>& ZorvSessionChecks::unRestrictedAccounts() {
    static const QList<qint64> codes{8, 7, 5, 2, 3, 18, 17};
    return codes;
}

bool ZorvSessionChecks::canForceCheckIn(const Node& node) {
    if (!node || !node->connectionStateInformationDetail) {
        return false;
    }
    bool checkedOut = false;
    for (const auto& detail : *node->connectionStateInformationDetail) {
        checkedOut = checkedOut || (detail && detail->state == ConnectionStateType::CheckOut);
    }
    if (!checkedOut) {
        return false;
    }
    const std::optional<ZorvLoginAccessRights> access = ZorvSessionCheckContext::current().loginAccess();
    if (access && access->hasAccessCheckinOverride) {
        return true;
    }
    return owns(access, node->repositoryId);
}

bool ZorvSessionChecks::canPamForceCheckIn(const Node& node) {
    if (!node || !isPamAllowed(node)) {
        return false;
    }
    const ZorvPamCheckout* active = nullptr;
    if (node->pamCheckouts) {
        for (const ZorvPamCheckout& checkout : *node->pamCheckouts) {
            if (checkout.status == PamCheckoutStatus::Active) {
                active = &checkout;
                break;
            }
        }
    }
    if (!active) {
        return false;
    }
    const ZorvSessionCheckContext& context = ZorvSessionCheckContext::current();
    const std::optional<QString> userId = context.currentUserId();
    if (userId && active->userID == userId) {
        return true;
    }
    const std::optional<ZorvLoginAccessRights> access = context.loginAccess();
    if ((access && access->hasAccessPamManageCredentials) || owns(access, node->repositoryId)) {
        return true;
    }
    return node->permissions && node->permissions->canForceCheckin;
}

std::optional<QString> ZorvSessionChecks::pamUnavailableReasonKey(const Node& node) {
    const ZorvSessionCheckContext& context = ZorvSessionCheckContext::current();
    std::optional<ZorvVault> vault = node ? context.vaultById(node->repositoryId) : std::nullopt;
    if (!vault) {
        vault = context.currentVault();
    }
    return PamAccessHelper::unavailableReasonKey(vault ? &*vault : nullptr, context.currentApplicationId());
}

bool ZorvSessionChecks::isPamAllowed(const Node& node) {
    if (!node || node->connectionType != cm::ConnectionType::PAM) {
        return true;
    }
    return !(node->isEntry() && pamUnavailableReasonKey(node));
}

QString ZorvSessionChecks::pamUnavailableMessage(const Node& node) {
    if (!node || node->connectionType != cm::ConnectionType::PAM || !node->isEntry()) {
        return {};
    }
    const std::optional<QString> key = pamUnavailableReasonKey(node);
    return key ? Translate(*key) : QString();
}

bool ZorvSessionChecks::hasActivePamCheckout(const PartialConnectionModel& node) {
    return anyCheckoutIn(node, PamCheckoutStatus::Active);
}

bool ZorvSessionChecks::hasCheckoutInRevokingStance(const PartialConnectionModel& node) {
    return anyCheckoutIn(node, PamCheckoutStatus::Revoking);
}

bool ZorvSessionChecks::canPamCheckOut(const Node& node) {
    if (!node || !isPamAllowed(node)) {
        return false;
    }
    // The server sends a boolean and an integer; any other type reads as missing.
    const QJsonValue unmanaged = valueOf(node->data, QStringLiteral("isUnmanaged"));
    const bool isUnmanaged = unmanaged.isBool() && unmanaged.toBool();
    const QJsonValue type = valueOf(node->data, QStringLiteral("pamConnectionType"));
    std::optional<qint64> pamType;
    if (type.isDouble() && type.toDouble() == static_cast<double>(static_cast<qint64>(type.toDouble()))) {
        pamType = static_cast<qint64>(type.toDouble());
    }
    if (node->connectionType != cm::ConnectionType::PAM) {
        return false;
    }
    if (!node->permissions || !node->permissions->canCheckout) {
        return false;
    }
    if (hasCheckoutInRevokingStance(*node) || hasActivePamCheckout(*node)) {
        return false;
    }
    if (pamType && (restrictedAccounts().contains(*pamType) || unRestrictedAccounts().contains(*pamType))) {
        return true;
    }
    return isUnmanaged;
}

std::optional<cm::VPNApplication> ZorvSessionChecks::vpnApplicationFromJson(const QJsonValue& value) {
    const QList<cm::VPNApplication> all = cm::members<cm::VPNApplication>();
    auto atPosition = [&](qint64 position) -> std::optional<cm::VPNApplication> {
        if (position < 0 || position >= all.size()) {
            return std::nullopt;
        }
        return all.at(position);
    };
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (d != static_cast<double>(static_cast<qint64>(d))) {
            return std::nullopt;
        }
        return atPosition(static_cast<qint64>(d));
    }
    if (value.isString()) {
        bool isNumber = false;
        const qint64 position = value.toString().toLongLong(&isNumber);
        if (isNumber) {
            return atPosition(position);
        }
        for (cm::VPNApplication member : all) {
            if (cm::shortName(member) == value.toString()) {
                return member;
            }
        }
    }
    return std::nullopt;
}

ZorvWebBasedSessionData ZorvSessionChecks::readWebBasedSessionData(const std::optional<OrderedMap<cm::RawJson>>& data,
                                                                   bool canViewPassword) {
    std::optional<cm::VPNApplication> application;
    const QJsonValue vpn = valueOf(data, QStringLiteral("vpn"));
    if (vpn.isObject()) {
        application = vpnApplicationFromJson(vpn.toObject().value(QStringLiteral("resolvedInheritedApplication")));
    }
    auto textOf = [&](const QString& key) -> std::optional<QString> {
        const QJsonValue v = valueOf(data, key);
        if (v.isUndefined() || v.isNull()) {
            return std::nullopt;
        }
        return v.isString()
                   ? v.toString()
                   : QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    };
    const std::optional<QString> credential = textOf(QStringLiteral("credentialConnectionId"));
    const std::optional<QString> personal = textOf(QStringLiteral("personalCredentialConnectionId"));
    ZorvWebBasedSessionData out;
    out.isGateway = application == cm::VPNApplication::QuorlenGateway;
    out.credentialsUsable = canViewPassword || credential == kNilId || personal == kNilId;
    return out;
}

QCoro::Task<ZorvWebBasedSessionPermissions> ZorvSessionChecks::canOpenWebBasedSession(Node node) {
    if (!node) {
        co_return ZorvWebBasedSessionPermissions{};
    }
    if (node->connectionType == cm::ConnectionType::WebBrowser) {
        co_return ZorvWebBasedSessionPermissions{true, false, true};
    }
    if (node->connectionType != cm::ConnectionType::SSHShell &&
        node->connectionType != cm::ConnectionType::RDPConfigured) {
        co_return ZorvWebBasedSessionPermissions{};
    }
    const std::optional<ZorvLoginAccessRights> access =
        co_await ZorvSessionCheckContext::current().currentLoginAccess();
    const bool viaYelgo = access && access->hasAccessToZorvViaYelgo;
    const bool viaSkiplane = access && access->hasAccessToZorvViaSkiplane;
    ZorvWebBasedSessionData session;
    if (node->data && node->data->contains(QStringLiteral("vpn"))) {
        session = readWebBasedSessionData(node->data, node->permissions && node->permissions->canViewPassword);
    }
    const auto& recording = node->sessionRecordingSettings;
    ZorvWebBasedSessionPermissions out;
    out.isSessionRecordingRequired = recording && recording->mode == cm::SessionRecordingMode::Required &&
                                     recording->sessionRecordingTarget != cm::SessionRecordingTarget::Remote;
    out.canOpenInWebView = session.credentialsUsable && session.isGateway && !out.isSessionRecordingRequired;
    out.canOpenSession = viaYelgo || viaSkiplane;
    co_return out;
}

} // namespace strovane::zorv
