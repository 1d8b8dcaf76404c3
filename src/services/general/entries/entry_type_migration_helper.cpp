#include "services/general/entries/entry_type_migration_helper.h"

#include "model/connection/generated/all_records.h"
#include "services/general/definitions/definitions.h"

#include <QJsonDocument>

namespace strovane {

QString EntryTypeMigrationHelper::plainPathKeepingPayload(const QString& protectedPath, const QString& plainPath) {
    const bool rooted = protectedPath.startsWith(QLatin1String("$."));
    const QString from = rooted ? protectedPath.mid(2) : protectedPath;
    const QString to = plainPath.startsWith(QLatin1String("$.")) ? plainPath.mid(2) : plainPath;
    const QString firstFrom = from.section(u'.', 0, 0);
    const QString firstTo = to.section(u'.', 0, 0);
    if (firstFrom == firstTo)
        return plainPath;
    const QString kept = firstFrom + u'.' + to.section(u'.', 1);
    return rooted ? QStringLiteral("$.") + kept : kept;
}

void EntryTypeMigrationHelper::handleListCases(const QString& path, QJsonArray list, QJsonObject& connection) {
    const QString mask = QLatin1String(maskedValue);
    auto moveIn = [&](const char* safeKey, std::initializer_list<const char*> plainKeys) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (!list[i].isObject())
                continue;
            QJsonObject item = list[i].toObject();
            const QJsonValue value = item.value(QLatin1String(safeKey));
            if (value.isUndefined() || value.isNull() || value == QJsonValue(mask))
                continue;
            for (const char* key : plainKeys)
                item.insert(QLatin1String(key), value);
            item.remove(QLatin1String(safeKey));
            list[i] = item;
        }
    };
    auto writeBack = [&](const char* payload, const char* member) {
        QJsonObject holder = connection.value(QLatin1String(payload)).toObject();
        holder.insert(QLatin1String(member), list);
        connection.insert(QLatin1String(payload), holder);
    };
    if (path == QLatin1String("MetaInformation.CustomFieldEntities[*].SafeCustomFieldValueSensitive")) {
        moveIn("SafeCustomFieldValueSensitive", {"CustomFieldValue", "CustomFieldValueSensitive"});
        writeBack("MetaInformation", "CustomFieldEntities");
    } else if (path == QLatin1String("$.Credentials.PasswordList[*].SafePassword")) {
        moveIn("SafePassword", {"Password"});
        writeBack("Credentials", "PasswordList");
    }
}

void EntryTypeMigrationHelper::mapSafeFieldsToPlainText(biz::DecryptedEntry& entry) {
    if (!entry.connection)
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(entry.connection->toJsonText());
    if (!doc.isObject())
        return;
    QJsonObject map = doc.object();
    const QString mask = QLatin1String(maskedValue);
    const QHash<QString, QString> pairs = Definitions::getSafeUnsafeMapEquivalents();
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        const std::optional<QJsonValue> value = Definitions::getFieldFromPath(it.key(), map);
        if (!value)
            continue;
        if (value->isArray()) {
            handleListCases(it.key(), value->toArray(), map);
            continue;
        }
        if (*value == QJsonValue(mask))
            continue;
        Definitions::setFieldFromPath(it.key(), QJsonValue::Null, map);
        Definitions::setFieldFromPath(plainPathKeepingPayload(it.key(), it.value()), *value, map);
    }
    try {
        entry.connection = cm::Connection::fromJson(map);
    } catch (const std::exception&) {
        // A map the connection reader refuses leaves the entry as it was.
    }
}

bool EntryTypeMigrationHelper::isLegacyWebConnection(const cm::Connection* connection) {
    if (!connection || connection->connectionType() != cm::ConnectionType::DataEntry)
        return false;
    const cm::DataEntryConnection* dataEntry = connection->dataEntry();
    const cm::RecordList* infos = dataEntry ? dataEntry->connectionTypeInfos() : nullptr;
    if (!infos || infos->size() != 1)
        return false;
    const cm::DataEntryConnectionTypeInfo* info = infos->at<cm::DataEntryConnectionTypeInfo>(0);
    return info && info->dataEntryConnectionType() == cm::DataEntryConnectionType::Web;
}

bool EntryTypeMigrationHelper::isLegacyWebEntry(const biz::DecryptedEntry* entry) {
    return entry && entry->connection && isLegacyWebConnection(&*entry->connection);
}

void EntryTypeMigrationHelper::convertWebToWebBrowser(biz::DecryptedEntry& entry) {
    if (!entry.connection || !isLegacyWebConnection(&*entry.connection))
        return;
    convertConnection(*entry.connection);
    if (entry.metadata)
        entry.metadata->connectionType = cm::codeOf(cm::ConnectionType::WebBrowser);
}

bool EntryTypeMigrationHelper::convertIfLegacyWebsite(cm::Connection& connection) {
    if (!isLegacyWebConnection(&connection))
        return false;
    convertConnection(connection);
    return true;
}

void EntryTypeMigrationHelper::convertConnection(cm::Connection& c) {
    if (!c.dataEntry())
        return;
    const cm::DataEntryConnection d = *c.dataEntry();
    c.setConnectionType(cm::ConnectionType::WebBrowser);
    cm::WebConnection web;
    c.setWebBrowserUrl(d.url());
    web.setUserName(d.webUserName());
    web.setDomain(d.webDomain());
    web.setSafePassword(d.safeWebPassword());
    web.setPrivateSessionMode(d.privateSessionMode());
    c.setWebBrowserApplication(d.webBrowserApplication());
    c.setConnectionSubType(d.browserApplication() ? cm::shortName(*d.browserApplication()) : QStringLiteral("Default"));
    c.setCredentialConnectionID(d.credentialConnectionID());
    c.setCredentialConnectionGroup(d.credentialConnectionGroup());
    c.setCredentialRepositoryID(d.credentialRepositoryID());
    c.setPersonalConnectionID(d.personalConnectionID());
    c.setCredentialDynamicDescription(d.credentialDynamicDescription());
    c.setCredentialDynamicValue(d.credentialDynamicValue());
    c.setCredentialPrivateVaultSearchString(d.privateVaultSearchString());
    web.setFormId(d.webFormIdHtmlElementName());
    web.setUserNameControlId(d.webUsernameHtmlElementName());
    web.setDomainControlId(d.webDomainHtmlElementName());
    web.setPasswordControlId(d.webPasswordHtmlElementName());
    web.setOtpControlId(d.webOTPHtmlElementName());
    web.setSubmitControlId(d.webSubmitHtmlElementName());
    web.setWebBrowserExtensionMode(
        d.webEnableWebBrowserExtension() == false
            ? std::optional<cm::WebBrowserExtensionMode>(cm::WebBrowserExtensionMode::Disabled)
            : d.webBrowserExtensionMode());
    web.setBrowserExtensionLinkerCompareType(d.browserExtensionLinkerCompareTypeWeb());
    web.setUseRegularExpression(d.webUrlUseRegularExpression());
    web.setRegularExpression(d.webRegularExpression());
    convertOtp(c, d);
    cm::RecordList equivalents;
    if (const cm::RecordList* items = d.equivalentUrlItems()) {
        for (size_t i = 0; i < items->size(); ++i) {
            const cm::EquivalentUrlItem* item = items->at<cm::EquivalentUrlItem>(i);
            if (!item) {
                equivalents.appendNull();
                continue;
            }
            cm::EquivalentUrlItem copy;
            copy.setCompareType(item->compareType());
            copy.setUrl(item->url());
            equivalents.append(copy);
        }
    }
    web.setEquivalentUrlItems(std::move(equivalents));
    const cm::RecordList* autoFill = d.customAutoFillHtmlItems();
    web.setCustomAutoFillHtmlItems(autoFill ? *autoFill : cm::RecordList());
    web.setClearCache(d.webClearCache());
    c.setWeb(web);
    clearDataEntryWebFields(*c.dataEntry());
}

void EntryTypeMigrationHelper::convertOtp(cm::Connection& c, const cm::DataEntryConnection& d) {
    if (const cm::ConnectionOTP* existing = c.otp()) {
        const std::optional<cm::CredentialSourceMode> mode = existing->sourceMode();
        if (mode && *mode != cm::CredentialSourceMode::None)
            return;
    }
    const QString credentialId = d.webOTPCredentialId().value_or(QString());
    const QString search = d.webOTPPrivateVaultSearchString().value_or(QString());
    const QString key = d.safeWebOTPKey().value_or(QString());
    if (credentialId.isEmpty() && search.isEmpty() && key.isEmpty())
        return;
    cm::ConnectionOTP otp;
    if (!credentialId.isEmpty()) {
        otp.setSourceMode(c.isPrivate() == true ? cm::CredentialSourceMode::Personal
                                                : cm::CredentialSourceMode::CredentialEntry);
        otp.setConnectionID(credentialId);
    } else if (!search.isEmpty()) {
        otp.setSourceMode(cm::CredentialSourceMode::PrivateVaultSearch);
        otp.setPrivateVaultSearchString(search);
    } else {
        otp.setSourceMode(cm::CredentialSourceMode::SessionSpecific);
        otp.setSafeKey(key);
        otp.setTimeStep(d.webOTPTimeStep().value_or(30));
        otp.setHashAlgorithm(d.webOTPHashAlgorithm().value_or(cm::OTPHashAlgorithm::SHA1));
        otp.setCodeSize(d.webOTPCodeSize().value_or(cm::OTPCodeSize::Six));
        otp.setQrCodeAccountName(d.webOTPAccount());
        otp.setQrCodeApplicationName(d.webOTPApplication());
    }
    otp.setCombineMode(cm::OTPCombineMode::SessionSpecific);
    c.setOtp(otp);
}

void EntryTypeMigrationHelper::clearDataEntryWebFields(cm::DataEntryConnection& d) {
    d.setConnectionTypeInfos(std::nullopt);
    d.setUrl(std::nullopt);
    d.setWebUserName(std::nullopt);
    d.setWebDomain(std::nullopt);
    d.setSafeWebPassword(std::nullopt);
    d.setWebFormIdHtmlElementName(std::nullopt);
    d.setWebUsernameHtmlElementName(std::nullopt);
    d.setWebDomainHtmlElementName(std::nullopt);
    d.setWebPasswordHtmlElementName(std::nullopt);
    d.setWebOTPHtmlElementName(std::nullopt);
    d.setWebSubmitHtmlElementName(std::nullopt);
    d.setWebEnableWebBrowserExtension(std::nullopt);
    d.setWebBrowserExtensionMode(std::nullopt);
    d.setBrowserExtensionLinkerCompareTypeWeb(std::nullopt);
    d.setWebUrlUseRegularExpression(std::nullopt);
    d.setWebRegularExpression(std::nullopt);
    d.setWebBrowserApplication(std::nullopt);
    d.setBrowserApplication(std::nullopt);
    d.setWebClearCache(std::nullopt);
    d.setWebOTPAccount(std::nullopt);
    d.setWebOTPApplication(std::nullopt);
    d.setSafeWebOTPKey(std::nullopt);
    d.setWebOTPTimeStep(std::nullopt);
    d.setWebOTPCodeSize(std::nullopt);
    d.setWebOTPHashAlgorithm(std::nullopt);
    d.setWebOTPCredentialId(std::nullopt);
    d.setWebOTPPrivateVaultSearchString(std::nullopt);
    d.setEquivalentUrlItems(std::nullopt);
    d.setCustomAutoFillHtmlItems(std::nullopt);
    d.setCredentialConnectionID(std::nullopt);
    d.setCredentialConnectionGroup(std::nullopt);
    d.setCredentialRepositoryID(std::nullopt);
    d.setPersonalConnectionID(std::nullopt);
    d.setCredentialDynamicDescription(std::nullopt);
    d.setCredentialDynamicValue(std::nullopt);
    d.setPrivateVaultSearchString(std::nullopt);
}

} // namespace strovane
