#include "model/zorv/generated/partial_connection_model.h"
#include "model/zorv/generated/partial_connection_model_collection.h"

#include <algorithm>

namespace strovane::zorv {

bool PartialConnectionModel::isFolder() const {
    if (connectionType == cm::ConnectionType::Group)
        return true;
    return connectionType == cm::ConnectionType::PAM && connectionSubType == QLatin1String("Group");
}

bool PartialConnectionModelCollection::isFolder() const {
    return connectionType == cm::ConnectionType::Group;
}

bool PartialConnectionModel::isRoot() const {
    if (connectionType == cm::ConnectionType::Root)
        return true;
    return connectionType == cm::ConnectionType::PAM && connectionSubType == QLatin1String("Root");
}

bool PartialConnectionModel::isEntry() const {
    return !isFolder() && !isRoot();
}

bool PartialConnectionModel::isPamAccount() const {
    return connectionType == cm::ConnectionType::PAM && isEntry();
}

bool PartialConnectionModel::isManagedCredentialType() const {
    static const QLatin1String kManaged[] = {QLatin1String("WindowsLocalAccount"), QLatin1String("SqlServer"),
                                             QLatin1String("DomainUser"), QLatin1String("AzureADUser"),
                                             QLatin1String("LocalUser")};
    return std::any_of(std::begin(kManaged), std::end(kManaged),
                       [&](QLatin1String t) { return connectionSubType == t; });
}

bool PartialConnectionModel::isCheckedOut() const {
    if (!connectionStateInformationDetail)
        return false;
    return std::any_of(connectionStateInformationDetail->begin(), connectionStateInformationDetail->end(),
                       [](const auto& s) { return s && s->state == ConnectionStateType::CheckOut; });
}

bool PartialConnectionModel::isCheckedOutByCurrentUser(const QString& userId) const {
    if (connectionType == cm::ConnectionType::PAM) {
        if (!pamCheckouts)
            return false;
        return std::any_of(pamCheckouts->begin(), pamCheckouts->end(), [&](const ZorvPamCheckout& c) {
            return c.status == PamCheckoutStatus::Active && c.userID == userId;
        });
    }
    if (!isCheckedOut())
        return false;
    return std::any_of(connectionStateInformationDetail->begin(), connectionStateInformationDetail->end(),
                       [&](const auto& s) { return s && s->isByCurrentUser(userId); });
}

bool PartialConnectionModel::containsOrIsTypeMinusSubType(const QList<std::optional<QString>>& excludedSubTypes) const {
    if (connectionType == cm::ConnectionType::Credential &&
        !excludedSubTypes.contains(std::optional<QString>(connectionSubType)))
        return true;
    if (!isFolder() || !partialConnections)
        return false;
    return std::any_of(partialConnections->begin(), partialConnections->end(), [&](const auto& child) {
        return child && child->containsOrIsTypeMinusSubType(excludedSubTypes);
    });
}

} // namespace strovane::zorv
