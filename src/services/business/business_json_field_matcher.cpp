// Field matching on the decrypted JSON of cloud entries.

#include "services/business/business_json_field_matcher.h"

#include "core/helpers/diacritics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <optional>

namespace strovane::biz {

namespace {

struct SectionKey {
    const char* section;
    const char* key;
};

// The user-name group after the top-level HostUserName; some sections spell the key differently.
constexpr SectionKey kUserNameKeys[] = {
    {"Credentials", "UserName"},
    {"Credentials", "PrivateKeyOverrideUsername"},
    {"Credentials", "ClientID"},
    {"RDP", "UserName"},
    {"Terminal", "Username"},
    {"VNC", "MsUser"},
    {"Web", "UserName"},
    {"Ftp", "UserName"},
    {"Scp", "UserName"},
    {"Cmd", "UserName"},
    {"VPN", "UserName"},
    {"SMB", "UserName"},
    {"VMWare", "UserName"},
    {"WebDav", "UserName"},
    {"PowerShell", "UserName"},
    {"Putty", "LoginName"},
    {"ActiveDirectoryConsole", "UserName"},
    {"HyperV", "UserName"},
    {"WindowsAdminCenter", "UserName"},
    {"IDrac", "Username"},
    {"ILO", "Username"},
    {"ProxyTunnel", "Username"},
    {"HostDetails", "UserName"},
    {"GroupDetails", "UserName"},
    {"Root", "UserName"},
    {"AddOn", "UserName"},
    {"DataEntry", "WebUserName"},
    {"MetaInformation", "ContactUsername"},
};

// The all-fields lists, scanned in this order.
constexpr const char* kTopLevelKeys[] = {
    "AlternateHosts",
    "AlternateHostsResolved",
    "AlternateShell",
    "AttachmentCountLabel",
    "CommandLine",
    "CommandLineWorkingDirectory",
    "ConfluenceDocumentationUrl",
    "ConnectionSubType",
    "CredentialConnectionSavedPath",
    "CredentialDynamicDescription",
    "CredentialDynamicValue",
    "CustomerNumber",
    "CustomPort",
    "CustomStatus",
    "Description",
    "DescriptionRtf",
    "DescriptionUrl",
    "Details",
    "DocumentationTitle",
    "ExpirationText",
    "Group",
    "GroupMain",
    "GroupTab",
    "Host",
    "HostConnectionSavedPath",
    "HostDomain",
    "HostDomainValue",
    "HostExtended",
    "HostFull",
    "HostIP",
    "HostNetworkInterfaceMac",
    "HostPort",
    "HostUrl",
    "HostUrlMain",
    "HostUserName",
    "HostUserNameValue",
    "HostWithPort",
    "ImageName",
    "IPAddressLabel",
    "ModelInformation",
    "Name",
    "NameToString",
    "OSLabel",
    "PamCredentialName",
    "Parameter",
    "ParentGroupName",
    "PortLabel",
    "RDPFileName",
    "RemoteAppName",
    "SerialNumberLabel",
    "ServerFeatureRoleLabel",
    "ShellWorkingDirectory",
    "Status",
    "StatusMessage",
    "StatusText",
    "SwitchDataSourceName",
    "SwitchRepositoryFolder",
    "SwitchRepositoryName",
    "TabTitle",
    "Tag",
    "TemplateName",
    "TemplateSourceText",
    "Url",
    "VNCOptions",
    "VNCUrl",
    "VPNDomain",
    "VPNName",
    "VPNUserName",
    "WebBrowserUrl",
    "WebBrowserUrlMain",
};
constexpr const char* kCredentialsKeys[] = {
    "ClientID",
    "ConnectionSubType",
    "CredentialManagerEntry",
    "Domain",
    "UserName",
    "PrivateKeyOverrideUsername",
    "APIUrl",
    "AzureKeyVaultURL",
    "AzureKeyVaultUsername",
    "BeyondTrustPasswordSafeDomain",
    "BeyondTrustPasswordSafeEntryName",
    "BeyondTrustPasswordSafeHost",
    "BeyondTrustPasswordSafeUsername",
    "BitwardenAccountName",
    "BitwardenEmail",
    "BitwardenCustomUrl",
    "CentrifyAccountName",
    "CentrifyTenantURL",
    "CentrifyUsername",
    "CerbyAccountName",
    "CerbyStrovane",
    "CyberArkAccountID",
    "CyberArkSafeName",
    "CyberArkUrl",
    "CyberArkUsername",
    "DashlaneAccountName",
    "DashlaneUsername",
    "QuorlenVandryEntryName",
    "QuorlenVandryServer",
    "QuorlenVandryUsername",
    "QuorlenVandryVaultName",
    "VKJQCredentialName",
    "VKJQServer",
    "VKJQUsername",
    "HashiCorpVaultServer",
    "HashiCorpVaultUsername",
    "HashiCorpVaultSecretPath",
    "HuduCompanyName",
    "HuduPasswordName",
    "HuduServer",
    "ITGlueOrganizationName",
    "ITGluePasswordName",
    "ITPortalAccountName",
    "ITPortalHost",
    "KeepassDatabase",
    "KeepassName",
    "KeepassServerUsername",
    "KeeperAccountName",
    "KeeperUsername",
    "LAPSHost",
    "LAPSHostUsername",
    "LAPSTargetUsername",
    "LastPassAccountName",
    "LastPassName",
    "MatesoPasswordSafeHost",
    "MatesoPasswordSafeUsername",
    "OneIdentitySafeguardAccountName",
    "OneIdentitySafeguardAssetName",
    "OneIdentitySafeguardHost",
    "OneIdentitySafeguardUsername",
    "OnePasswordAccountName",
    "OnePasswordUsername",
    "OTPQRCodeAccountName",
    "OTPQRCodeApplicationName",
    "PassboltRessourceName",
    "PassboltUrl",
    "PassPortalEndPoint",
    "PassPortalPasswordCredentialName",
    "PassPortalUsername",
    "PasswordDepotEntryName",
    "PasswordDepotHost",
    "PasswordDepotUsername",
    "PasswordSafeTitle",
    "PasswordSafeGroup",
    "PasswordstateDomain",
    "PasswordstatePasswordName",
    "PasswordstateUsername",
    "PasswordstateWebUrl",
    "PleasantPasswordServerCredentialName",
    "PleasantPasswordServerUserName",
    "PleasantPasswordServerWebUrl",
    "PMProAccountName",
    "PMProResourceName",
    "PMProWebUrl",
    "PreFilterSearch",
    "ProtonPassAccountName",
    "ProtonPassUsername",
    "PsonoSecretName",
    "PsonoServerUrl",
    "RoboFormAccountName",
    "RoboFormEmail",
    "RSASecurIDUsername",
    "SecretServerDomain",
    "SecretServerName",
    "SecretServerUsername",
    "SecretServerWebUrl",
    "StickyPasswordAccountName",
    "StickyPasswordUsername",
    "TeamPassAccount",
    "TeamPassHost",
    "TeamPassUsername",
    "TopicusRecordName",
    "TopicusServerUrl",
    "TopicusSpecificLoginName",
    "TrueKeyAccountTitle",
    "TrueKeyEmail",
    "WebFillerPort",
    "ZohoVaultAccountName",
    "ZohoVaultUsername",
};
constexpr const char* kDataEntryKeys[] = {
    "ApplicationSendKeyDomain",
    "ApplicationSendKeyHost",
    "ApplicationSendKeyUsername",
    "BankAccountAddress",
    "BankAccountNumber",
    "BankAccountOwner",
    "BankAccountType",
    "BankBranch",
    "BankContact",
    "BankName",
    "BankPhone",
    "BankRoutingNumber",
    "BankSWIFT",
    "CreditCardCustomerServicePhone",
    "CreditCardIssuingBank",
    "CreditCardOwner",
    "CreditCardType",
    "Domain",
    "DomainRegistrarDomainName",
    "DomainRegistrarName",
    "DomainRegistrarUrl",
    "DownloadUrl",
    "Email",
    "EmailIMAPHostName",
    "EmailIMAPUserName",
    "EmailPOP3HostName",
    "EmailPOP3UserName",
    "EmailSMTPHostName",
    "EmailSMTPUserName",
    "EmailYourName",
    "Employee",
    "FireArmCaliber",
    "FireArmDescription",
    "FireArmEmail",
    "FireArmFFLDealer",
    "FireArmManufacturerName",
    "FireArmModelNumber",
    "FireArmSerialNumber",
    "FireArmWebsite",
    "Host",
    "InsuranceNameValue",
    "InsuranceNumberValue",
    "InsurancePolicyHolderName",
    "PassportFirstName",
    "PassportLastName",
    "PassportMiddleName",
    "ProfileName",
    "ProxyUrl",
    "ProxyUsername",
    "SafeDepositInstitution",
    "Software",
    "SoftwareEmail",
    "SoftwareManufacturer",
    "SoftwareSerial",
    "SoftwareSupplier",
    "SoftwareUserName",
    "Url",
    "UrlMain",
    "Urls",
    "UserName",
    "VehicleBrand",
    "VehicleColor",
    "VehicleLicensePlateNumber",
    "VehicleModel",
    "VehicleVINNumber",
    "WalletDriverFullName",
    "WalletMembership",
    "WebDomain",
    "WebOTPAccount",
    "WebOTPApplication",
    "WebUserName",
    "WifiBaseStationName",
    "WifiNetworkName",
    "WifiServerIpAddress",
};
constexpr const char* kWebKeys[] = {
    "Domain",      "EquivalentURLs", "OTPAccount", "OTPApplication", "ProfileFolderName",
    "ProfileName", "ProxyDomain",    "ProxyUrl",   "ProxyUsername",  "UserName",
};
constexpr const char* kRDPKeys[] = {
    "AfterLoginProgram",
    "AlternateFullAddress",
    "AzureRoleName",
    "Domain",
    "GatewayDomain",
    "GatewayHostname",
    "GatewayUserName",
    "RemoteApplicationCmdLine",
    "RemoteApplicationName",
    "RemoteApplicationProgram",
    "UserName",
    "UserSpecifiedServerName",
    "StrovaneId",
};

QString normalise(const QString& text) {
    return removeDiacritics(text.toLower());
}

// The text a value is compared through; none for an absent or null value.
std::optional<QString> textForm(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        const auto whole = static_cast<qint64>(d);
        if (static_cast<double>(whole) == d)
            return QString::number(whole);
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return std::nullopt;
    }
}

bool valueMatches(const QJsonValue& value, const QString& normalisedText) {
    const auto text = textForm(value);
    if (!text || text->isEmpty())
        return false;
    return normalise(*text).contains(normalisedText);
}

bool keyInSection(const QJsonObject& json, const char* section, const char* key, const QString& text) {
    const QJsonValue sectionValue = json.value(QLatin1String(section));
    if (!sectionValue.isObject())
        return false;
    return valueMatches(sectionValue.toObject().value(QLatin1String(key)), text);
}

bool topLevel(const QJsonObject& json, const char* key, const QString& text) {
    return valueMatches(json.value(QLatin1String(key)), text);
}

template <std::size_t N>
bool anyInSection(const QJsonObject& json, const char* section, const char* const (&keys)[N], const QString& text) {
    const QJsonValue sectionValue = json.value(QLatin1String(section));
    if (!sectionValue.isObject())
        return false;
    const QJsonObject object = sectionValue.toObject();
    for (const char* key : keys) {
        if (valueMatches(object.value(QLatin1String(key)), text))
            return true;
    }
    return false;
}

bool matchesUserName(const QJsonObject& json, const QString& text) {
    if (topLevel(json, "HostUserName", text))
        return true;
    for (const SectionKey& sk : kUserNameKeys) {
        if (keyInSection(json, sk.section, sk.key, text))
            return true;
    }
    return false;
}

bool matchesUrl(const QJsonObject& json, const QString& text) {
    return topLevel(json, "Url", text) || topLevel(json, "WebBrowserUrl", text) ||
           keyInSection(json, "DataEntry", "Url", text);
}

// The type is stored as its integer code, so only the code's digits can match.
bool matchesType(const QJsonObject& json, const QString& text) {
    const auto form = textForm(json.value(QLatin1String("ConnectionType")));
    if (!form || form->isEmpty())
        return false;
    return form->toLower().contains(text);
}

} // namespace

bool BusinessJsonFieldMatcher::matchesSearchOptions(const QJsonObject& entryJson, const QString& searchText,
                                                    const SearchOptions& options) {
    if (options.includeAll)
        return BusinessJsonFieldMatchAll::matches(entryJson, searchText);
    const QString text = normalise(searchText);
    if (options.includeUsername && matchesUserName(entryJson, text))
        return true;
    if (options.includeUrl && matchesUrl(entryJson, text))
        return true;
    if (options.includeDescription && topLevel(entryJson, "Description", text))
        return true;
    if (options.includeTags && keyInSection(entryJson, "MetaInformation", "Keywords", text))
        return true;
    if (options.includeHost && topLevel(entryJson, "Host", text))
        return true;
    if (options.includeFolder && topLevel(entryJson, "Group", text))
        return true;
    if (options.includeType && matchesType(entryJson, text))
        return true;
    if (options.includeStatusMessage && topLevel(entryJson, "StatusText", text))
        return true;
    return false;
}

bool BusinessJsonFieldMatchAll::matches(const QJsonObject& entryJson, const QString& searchText) {
    const QString text = normalise(searchText);
    for (const char* key : kTopLevelKeys) {
        if (topLevel(entryJson, key, text))
            return true;
    }
    return anyInSection(entryJson, "Credentials", kCredentialsKeys, text) ||
           anyInSection(entryJson, "DataEntry", kDataEntryKeys, text) ||
           anyInSection(entryJson, "Web", kWebKeys, text) || anyInSection(entryJson, "RDP", kRDPKeys, text) ||
           keyInSection(entryJson, "MetaInformation", "Keywords", text);
}

bool BusinessJsonFieldMatcher::matchesTags(const QJsonObject& entryJson, const QStringList& tags) {
    const QJsonValue meta = entryJson.value(QLatin1String("MetaInformation"));
    if (!meta.isObject() || tags.isEmpty())
        return false;
    const auto keywordText = textForm(meta.toObject().value(QLatin1String("Keywords")));
    if (!keywordText || keywordText->isEmpty())
        return false;
    const QStringList keywords = parseKeywordsBusiness(*keywordText);
    for (const QString& tag : tags) {
        const QString lowerTag = tag.toLower();
        for (const QString& keyword : keywords) {
            if (keyword.toLower().contains(lowerTag))
                return true;
        }
    }
    return false;
}

QStringList BusinessJsonFieldMatcher::parseKeywordsBusiness(const QString& text) {
    QStringList tags;
    if (!text.contains(QLatin1Char('"')) && text.contains(QLatin1Char(','))) {
        for (const QString& part : text.split(QLatin1Char(','))) {
            const QString trimmed = part.trimmed();
            if (!trimmed.isEmpty())
                tags.append(trimmed);
        }
        return tags;
    }
    // Words separated by blanks, or runs between double or single quotes; an unclosed quote takes
    // the rest of the text.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        qsizetype end;
        QString tag;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            end = text.indexOf(c, i + 1);
            if (end < 0)
                end = n;
            tag = text.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            end = i;
            while (end < n && !text.at(end).isSpace())
                ++end;
            tag = text.mid(i, end - i);
            i = end;
        }
        tag = tag.trimmed();
        if (!tag.isEmpty())
            tags.append(tag);
    }
    return tags;
}

} // namespace strovane::biz
