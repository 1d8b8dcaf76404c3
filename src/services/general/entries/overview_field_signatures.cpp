#include "services/general/entries/overview_field_signatures.h"

#include "model/connection/generated/all_records.h"

#include <QStringList>

namespace strovane {

using biz::DecryptedEntry;

namespace {

const QChar kSep(char16_t(0));
const QChar kFieldSep(char16_t(1));

QString show(const std::optional<QString>& v) {
    return v ? *v : QStringLiteral("null");
}

template <typename Item, typename... Fields>
QString signature(const DecryptedEntry* entry, const cm::RecordList* (cm::DataEntryConnection::*list)() const,
                  Fields... fields) {
    if (!entry || !entry->connection)
        return {};
    const cm::DataEntryConnection* data = entry->connection->dataEntry();
    const cm::RecordList* items = data ? (data->*list)() : nullptr;
    if (!items)
        return {};
    QStringList out;
    for (size_t i = 0; i < items->size(); ++i) {
        const Item* item = (*items)[i] ? items->template at<Item>(i) : nullptr;
        QStringList parts;
        ((parts << show(item ? (item->*fields)() : std::nullopt)), ...);
        out << parts.join(kFieldSep);
    }
    return out.join(kSep);
}

} // namespace

QString OverviewFieldSignatures::alarms(const DecryptedEntry* entry) {
    return signature<cm::DataEntryAlarmValue>(entry, &cm::DataEntryConnection::alarms,
                                              &cm::DataEntryAlarmValue::employee,
                                              &cm::DataEntryAlarmValue::employeeCode,
                                              &cm::DataEntryAlarmValue::safeAlarmCode, &cm::DataEntryAlarmValue::note);
}

QString OverviewFieldSignatures::doorCodes(const DecryptedEntry* entry) {
    return signature<cm::DataEntryDoorCodeValue>(entry, &cm::DataEntryConnection::doorCodes,
                                                 &cm::DataEntryDoorCodeValue::doorLocation,
                                                 &cm::DataEntryDoorCodeValue::safeCode);
}

QString OverviewFieldSignatures::others(const DecryptedEntry* entry) {
    return signature<cm::DataEntryOtherValue>(entry, &cm::DataEntryConnection::others, &cm::DataEntryOtherValue::name,
                                              &cm::DataEntryOtherValue::safeValue);
}

QString OverviewFieldSignatures::customFields(const DecryptedEntry* entry) {
    if (!entry || !entry->connection)
        return {};
    const cm::ConnectionMetaInformation* m = entry->connection->metaInformation();
    if (!m)
        return {};
    QStringList out{show(m->customField1Value()), show(m->safeCustomField1ValueSensitive()),
                    show(m->customField2Value()), show(m->safeCustomField2ValueSensitive()),
                    show(m->customField3Value()), show(m->safeCustomField3ValueSensitive()),
                    show(m->customField4Value()), show(m->safeCustomField4ValueSensitive()),
                    show(m->customField5Value()), show(m->safeCustomField5ValueSensitive())};
    if (const cm::RecordList* entities = m->customFieldEntities()) {
        for (size_t i = 0; i < entities->size(); ++i) {
            const cm::CustomFieldEntity* e = (*entities)[i] ? entities->at<cm::CustomFieldEntity>(i) : nullptr;
            out << show(e ? e->customFieldValue() : std::nullopt)
                << show(e ? e->safeCustomFieldValueSensitive() : std::nullopt);
        }
    }
    return out.join(kSep);
}

bool SupportedEntryTypes::isEntrySupported(DecryptedEntry& entry) {
    using CT = cm::ConnectionType;
    using CR = cm::CredentialResolverConnectionType;
    using DE = cm::DataEntryConnectionType;
    static const QList<CT> connectionTypes{
        CT::DataEntry,   CT::Contact,       CT::WebBrowser,  CT::Credential, CT::Document,  CT::Host,
        CT::CommandLine, CT::RDPConfigured, CT::PortForward, CT::SSHShell,   CT::SSHTunnel, CT::Telnet,
        CT::VNC,         CT::Scp,           CT::Sftp,        CT::TeamViewer, CT::Group,     CT::Root};
    static const QList<cm::VPNApplication> vpnTypes{cm::VPNApplication::CustomPowerShell, cm::VPNApplication::Custom};
    static const QList<CR> credentialTypes{CR::AccessCode, CR::ApiKey,       CR::PrivateKey, CR::AzureServicePrincipal,
                                           CR::OTP,        CR::PasswordList, CR::Passkey,    CR::Default};
    static const QList<DE> dataEntryTypes{
        DE::Alarm,        DE::BankInfo,      DE::CreditCard,    DE::DoorEntryCode,
        DE::EmailAccount, DE::Passport,      DE::SafetyDeposit, DE::SecureNote,
        DE::Serial,       DE::DriverLicense, DE::Membership,    DE::SocialSecurityNumber,
        DE::Wifi,         DE::Vehicle,       DE::Firearm,       DE::Custom};
    if (!entry.connection)
        return false;
    const std::optional<CT> type = entry.connection->connectionType();
    if (type == CT::DataEntry) {
        const cm::DataEntryConnection* d = entry.connection->dataEntry();
        const cm::RecordList* infos = d ? d->connectionTypeInfos() : nullptr;
        if (!infos || infos->empty() || !(*infos)[0])
            return false;
        const auto kind = infos->at<cm::DataEntryConnectionTypeInfo>(0)->dataEntryConnectionType();
        return kind && dataEntryTypes.contains(*kind);
    }
    if (type == CT::Credential) {
        cm::CredentialsConnection* c = entry.connection->credentials();
        if (!c)
            return false;
        if (!c->credentialType())
            c->setCredentialType(CR::Default);
        return credentialTypes.contains(*c->credentialType());
    }
    if (type == CT::VPN) {
        const cm::VPNConnection* v = entry.connection->vpn();
        const auto app = v ? v->application() : std::nullopt;
        return app && vpnTypes.contains(*app);
    }
    return type && connectionTypes.contains(*type);
}

} // namespace strovane
