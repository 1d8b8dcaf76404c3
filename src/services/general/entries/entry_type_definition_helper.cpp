#include "services/general/entries/entry_type_definition_helper.h"

#include "core/i18n/app_localizations.h"
#include "core/i18n/translate.h"
#include "model/connection/enum_meta.h"
#include "services/general/entries/connection_type_resource_keys.h"

namespace strovane {

namespace {

std::shared_ptr<const ConnectionTypeResourceKeys>& installedKeys() {
    static std::shared_ptr<const ConnectionTypeResourceKeys> keys;
    return keys;
}

} // namespace

const ConnectionTypeResourceKeys* ConnectionTypeResourceKeys::current() {
    return installedKeys().get();
}

void ConnectionTypeResourceKeys::install(std::shared_ptr<const ConnectionTypeResourceKeys> keys) {
    installedKeys() = std::move(keys);
}

QString EntryTypeDefinitionHelper::translateConnectionType(std::optional<cm::ConnectionType> type,
                                                           std::optional<cm::DataEntryConnectionType> dataEntryType) {
    using cm::ConnectionType;
    using cm::DataEntryConnectionType;
    const ConnectionTypeResourceKeys* keys = ConnectionTypeResourceKeys::current();
    if (dataEntryType) {
        switch (*dataEntryType) {
        case DataEntryConnectionType::Membership:
            return Translate(QStringLiteral("lblMembership"));
        case DataEntryConnectionType::DriverLicense:
            return Translate(QStringLiteral("lblDriverLicense"));
        case DataEntryConnectionType::SocialSecurityNumber:
            return Translate(QStringLiteral("lblSocialSecurityNumber"));
        case DataEntryConnectionType::Web:
            return Translate(QStringLiteral("lblWebsite"));
        case DataEntryConnectionType::ITAsset:
            return Translate(QStringLiteral("lblITAssetPrinterMonitorCable"));
        case DataEntryConnectionType::Vehicle:
            return Translate(QStringLiteral("lblVehicleCarTruckVan"));
        case DataEntryConnectionType::Firearm:
            return Translate(QStringLiteral("lblFirearmRegistration"));
        default:
            break;
        }
        const QString name = cm::shortName(*dataEntryType);
        if (const std::optional<QString> key = keys ? keys->dataEntryTypeResourceKey(name) : std::nullopt)
            return Translate(*key);
        const QString labelKey = QStringLiteral("lbl") + name;
        if (appLocalizations_TranslationExist(labelKey))
            return Translate(labelKey);
        return name;
    }
    if (type) {
        switch (*type) {
        case ConnectionType::Credential:
            return Translate(QStringLiteral("lblUserNamePassword"));
        case ConnectionType::Group:
            return Translate(QStringLiteral("lblFolder"));
        case ConnectionType::WebBrowser:
            return Translate(QStringLiteral("lblWebsite"));
        case ConnectionType::Ftp:
            return Translate(QStringLiteral("FileZillaWinSCPFTP"));
        case ConnectionType::VMWare:
            return Translate(QStringLiteral("VMWarePlayerWorkstationVSphere"));
        default:
            break;
        }
    }
    // No type at all reads as the written form of no value.
    const QString name = type ? cm::shortName(*type) : QStringLiteral("null");
    if (const std::optional<QString> key = keys ? keys->connectionTypeResourceKey(name) : std::nullopt)
        return Translate(*key);
    const QString labelKey = QStringLiteral("lbl") + name;
    if (appLocalizations_TranslationExist(labelKey))
        return Translate(labelKey);
    return Translate(name);
}

} // namespace strovane
