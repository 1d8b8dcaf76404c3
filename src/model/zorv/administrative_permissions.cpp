#include "model/zorv/administrative_permissions.h"

#include "model/zorv/lenient_json.h"

#include <QHash>

namespace strovane::zorv {

namespace {
struct PermissionInfo {
    ZorvAdministrativePermission permission;
    const char* name;
};

constexpr PermissionInfo kPermissions[] = {
#define STROVANE_X(name, code) {ZorvAdministrativePermission::name, #name},
    STROVANE_ZORV_ADMINISTRATIVE_PERMISSIONS(STROVANE_X)
#undef STROVANE_X
};

const QHash<int, int>& indexByCode() {
    static const QHash<int, int> index = [] {
        QHash<int, int> out;
        for (int i = 0; i < int(std::size(kPermissions)); ++i)
            out.insert(static_cast<int>(kPermissions[i].permission), i);
        return out;
    }();
    return index;
}
} // namespace

std::optional<ZorvAdministrativePermission> administrativePermissionFromValue(qint64 code) {
    if (code < INT_MIN || code > INT_MAX)
        return std::nullopt;
    const auto it = indexByCode().constFind(static_cast<int>(code));
    if (it == indexByCode().cend())
        return std::nullopt;
    return kPermissions[*it].permission;
}

const QList<ZorvAdministrativePermission>& allAdministrativePermissions() {
    static const QList<ZorvAdministrativePermission> all = [] {
        QList<ZorvAdministrativePermission> out;
        for (const PermissionInfo& p : kPermissions)
            out.append(p.permission);
        return out;
    }();
    return all;
}

QString toString(ZorvAdministrativePermission permission) {
    const auto it = indexByCode().constFind(static_cast<int>(permission));
    const char* name = it == indexByCode().cend() ? "unknown" : kPermissions[*it].name;
    return QStringLiteral("ZorvAdministrativePermission.") + QLatin1String(name);
}

ZorvAdministrativeRoleAssignmentScopeType scopeTypeFromValue(qint64 code) {
    using S = ZorvAdministrativeRoleAssignmentScopeType;
    switch (code) {
    case 1:
        return S::organizationalUnit;
    case 2:
        return S::repository;
    case 3:
        return S::gateway;
    case 4:
        return S::pamProvider;
    default:
        return S::global;
    }
}

QString toString(ZorvAdministrativeRoleAssignmentScopeType scope) {
    static const char* const names[] = {"global", "organizationalUnit", "repository", "gateway", "pamProvider"};
    return QStringLiteral("ZorvAdministrativeRoleAssignmentScopeType.") + QLatin1String(names[static_cast<int>(scope)]);
}

QDateTime toInstant(const cm::DateTime& value) {
    if (value.isUtc())
        return QDateTime::fromMSecsSinceEpoch(value.microsecondsSinceEpoch() / 1000, Qt::UTC);
    return value.toQDateTime().toUTC();
}

std::optional<AdministrativePermissionAssignment>
AdministrativePermissionAssignment::fromJson(const QJsonObject& json) {
    // The text fields are strict: read them first so a bad one fails the read whatever the permission says.
    AdministrativePermissionAssignment a;
    a.resourceId = lenient::optionalText(json, QStringLiteral("resourceId"));
    a.roleAssignmentId = lenient::optionalText(json, QStringLiteral("roleAssignmentId")).value_or(QString());
    a.grantReason = lenient::optionalText(json, QStringLiteral("grantReason"));

    const std::optional<qint64> code = lenient::exactInteger(json.value(QStringLiteral("permission")));
    const std::optional<ZorvAdministrativePermission> permission =
        code ? administrativePermissionFromValue(*code) : std::nullopt;
    if (!permission)
        return std::nullopt;
    a.permission = *permission;

    const std::optional<qint64> scope = lenient::exactInteger(json.value(QStringLiteral("scopeType")));
    a.scopeType = scope ? scopeTypeFromValue(*scope) : ZorvAdministrativeRoleAssignmentScopeType::global;

    const QJsonValue end = json.value(QStringLiteral("endDateUtc"));
    if (end.isString() && !end.toString().isEmpty())
        a.endDateUtc = cm::DateTime::tryParse(end.toString());
    return a;
}

bool AdministrativePermissionAssignment::activeAt(const QDateTime& nowUtc) const {
    return !endDateUtc || nowUtc < toInstant(*endDateUtc);
}

CurrentUserPermissionsResponse CurrentUserPermissionsResponse::fromJson(const QJsonObject& json) {
    CurrentUserPermissionsResponse out;
    const QJsonValue list = json.value(QStringLiteral("activePermissions"));
    if (!list.isArray())
        return out;
    for (const QJsonValue& element : list.toArray()) {
        if (!element.isObject())
            continue;
        if (auto a = AdministrativePermissionAssignment::fromJson(element.toObject()))
            out.activePermissions.append(std::move(*a));
    }
    return out;
}

ZorvEffectivePermissions::ZorvEffectivePermissions(QList<AdministrativePermissionAssignment> assignments,
                                                   ZorvAdministrativePermissionsMeta meta, const Clock* clock)
    : assignments_(std::move(assignments)), meta_(std::move(meta)), clock_(clock ? clock : &Clock::system()) {
    const QDateTime builtAt = now();
    for (const AdministrativePermissionAssignment& a : assignments_) {
        if (a.scopeType == ZorvAdministrativeRoleAssignmentScopeType::global) {
            if (a.activeAt(builtAt))
                globalGrants_.insert(a.permission);
        }
        if (a.resourceId)
            byResource_[*a.resourceId][a.permission].append(a.endDateUtc);
    }
}

ZorvEffectivePermissions ZorvEffectivePermissions::neverSynced(const Clock* clock) {
    return ZorvEffectivePermissions({}, ZorvAdministrativePermissionsMeta::neverSynced(), clock);
}

QDateTime ZorvEffectivePermissions::now() const {
    return clock_->now().toUTC();
}

bool ZorvEffectivePermissions::has(ZorvAdministrativePermission permission) const {
    return meta_.legacyAdminFallback || globalGrants_.contains(permission);
}

bool ZorvEffectivePermissions::hasOnResource(ZorvAdministrativePermission permission, const QString& resourceId) const {
    if (has(permission))
        return true;
    const auto resource = byResource_.constFind(resourceId);
    if (resource == byResource_.cend())
        return false;
    const auto ends = resource->constFind(permission);
    if (ends == resource->cend())
        return false;
    const QDateTime at = now();
    for (const std::optional<cm::DateTime>& end : *ends) {
        if (!end || at < toInstant(*end))
            return true;
    }
    return false;
}

bool ZorvEffectivePermissions::hasGlobalOrAnyScoped(ZorvAdministrativePermission permission) const {
    if (has(permission))
        return true;
    const QDateTime at = now();
    for (const AdministrativePermissionAssignment& a : assignments_) {
        if (a.permission == permission && a.scopeType == ZorvAdministrativeRoleAssignmentScopeType::repository &&
            a.resourceId && a.activeAt(at))
            return true;
    }
    return false;
}

} // namespace strovane::zorv
