#include "model/business/decrypted_entry.h"

#include "core/crypto/crypto_utils.h"
#include "core/helpers/string_helper.h"
#include "core/i18n/translate.h"
#include "model/connection/generated/connection_meta_information.h"
#include "model/connection/generated/credentials_connection.h"
#include "model/connection/generated/data_entry_connection.h"
#include "model/connection/generated/enums/credential_resolver_connection_type.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace strovane::biz {

using cm::ConnectionType;

namespace {

// Data-entry kinds (codes of DataEntryConnectionType) the predicates ask about.
constexpr qint64 kCreditCard = 2;
constexpr qint64 kCustom = 6;
constexpr qint64 kSerial = 8;
constexpr qint64 kSecureNote = 10;
constexpr qint64 kWeb = 11;
constexpr qint64 kPassport = 12;
constexpr qint64 kWifi = 15;
constexpr qint64 kDriverLicense = 17;
constexpr qint64 kSocialSecurityNumber = 18;

const QString kExpiredStatusId = QStringLiteral("{7B926104-9C7E-4c91-BDAC-DFCCC36B8D70}");
constexpr qint64 kMinute = 60LL * 1000000;
constexpr qint64 kExpiringWindowMinutes = 43200;

constexpr ConnectionType kSessionTypes[] = {
    ConnectionType::Host,
    ConnectionType::CommandLine,
    ConnectionType::RDPConfigured,
    ConnectionType::PortForward,
    ConnectionType::SSHShell,
    ConnectionType::SSHTunnel,
    ConnectionType::Telnet,
    ConnectionType::VNC,
    ConnectionType::Ilo,
    ConnectionType::VirtualBox,
    ConnectionType::Splunk,
    ConnectionType::VMWare,
    ConnectionType::LogMeIn,
    ConnectionType::TerminalConsole,
    ConnectionType::HostSessionTool,
    ConnectionType::CyberArkPSM,
    ConnectionType::GoogleDrive,
    ConnectionType::GoogleCloud,
    ConnectionType::PowerShell,
    ConnectionType::Ftp,
    ConnectionType::CloudBerryRemoteAssistant,
    ConnectionType::ICA,
    ConnectionType::Gateway,
    ConnectionType::CitrixWeb,
    ConnectionType::RDCommander,
    ConnectionType::InventoryReport,
    ConnectionType::WebDav,
    ConnectionType::DataSource,
    ConnectionType::AppleRemoteDesktop,
    ConnectionType::PowerShellRemoteConsole,
    ConnectionType::ProxyTunnel,
    ConnectionType::VMWareConsole,
    ConnectionType::Serial,
    ConnectionType::Sftp,
    ConnectionType::Repository,
    ConnectionType::ChromeRemoteDesktop,
    ConnectionType::ADConsole,
    ConnectionType::PlayList,
    ConnectionType::HyperV,
    ConnectionType::TeamViewerConsole,
    ConnectionType::IntelAMT,
    ConnectionType::S3,
    ConnectionType::SmartFolder,
    ConnectionType::SkyDrive,
    ConnectionType::VMRC,
    ConnectionType::QuorlenGateway,
    ConnectionType::Radmin,
    ConnectionType::Aws,
    ConnectionType::BoxNet,
    ConnectionType::Dameware,
    ConnectionType::TFtp,
    ConnectionType::DataReport,
    ConnectionType::TeamViewer,
    ConnectionType::FileExplorer,
    ConnectionType::Spiceworks,
    ConnectionType::AzureBlobStorage,
    ConnectionType::IDrac,
    ConnectionType::Database,
    ConnectionType::FtpNative,
    ConnectionType::Scp,
    ConnectionType::ScreenConnect,
    ConnectionType::ControlUp,
    ConnectionType::SNMPReport,
    ConnectionType::WebBrowser,
    ConnectionType::CyberArkJump,
};

// A sub-record of the connection as a JSON object, whatever form the model keeps it in.
QJsonObject asObject(const cm::Record* r) {
    if (!r)
        return {};
    return QJsonDocument::fromJson(r->toJsonText()).object();
}

std::optional<qint64> intOf(const QJsonValue& v) {
    if (!v.isDouble())
        return std::nullopt;
    return qint64(v.toDouble());
}

std::optional<QDateTime> dateOf(const QJsonValue& v) {
    if (!v.isString())
        return std::nullopt;
    const std::optional<DateTime> d = DateTime::tryParse(v.toString());
    if (!d)
        return std::nullopt;
    return d->toQDateTime();
}

qint64 microsOf(const QDateTime& d) {
    return d.toMSecsSinceEpoch() * 1000;
}

bool openedOrLockedByMe(const std::optional<bool>& flag, const Box<Audit>& audit,
                        const std::optional<QString>& userId) {
    if (!flag.value_or(false) || !audit)
        return false;
    if (audit->modifiedBy)
        return audit->modifiedBy == userId;
    return audit->createdBy && audit->createdBy == userId;
}

QString unitText(qint64 value, const char* singular, const char* plural) {
    return Translate(QStringLiteral("lblIn")) + QLatin1Char(' ') + QString::number(value) + QLatin1Char(' ') +
           Translate(QString::fromLatin1(value == 1 ? singular : plural));
}

// How long ago a past moment was, in words.
QString pastPhrase(qint64 agoMicros) {
    const qint64 minutes = agoMicros / kMinute;
    if (minutes < 1)
        return QStringLiteral("a moment ago");
    if (minutes < 60)
        return minutes == 1 ? QStringLiteral("a minute ago") : QStringLiteral("%1 minutes ago").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return hours == 1 ? QStringLiteral("an hour ago") : QStringLiteral("%1 hours ago").arg(hours);
    const qint64 days = hours / 24;
    if (days < 30)
        return days == 1 ? QStringLiteral("a day ago") : QStringLiteral("%1 days ago").arg(days);
    if (days < 365)
        return days < 60 ? QStringLiteral("a month ago") : QStringLiteral("%1 months ago").arg(days / 30);
    return days < 730 ? QStringLiteral("a year ago") : QStringLiteral("%1 years ago").arg(days / 365);
}

} // namespace

bool operator==(const DecryptedAttachment& a, const DecryptedAttachment& b) {
    if (static_cast<const Attachment&>(a) != static_cast<const Attachment&>(b) || a.passwordKey != b.passwordKey ||
        a.item.has_value() != b.item.has_value())
        return false;
    return !a.item || a.item->toJsonText() == b.item->toJsonText();
}

qint64 UnhealthyFlagsHelper::getIntByEnum(UnhealthyFlags flag) {
    const int position = int(flag);
    if (position <= 0)
        return 0;
    return qint64(1) << std::min(position - 1, 6);
}

QJsonObject PermissionModel::restrictedVaultPermissions() {
    return QJsonObject{{QStringLiteral("viewVault"), true}};
}

bool PermissionModel::isRestricted(QJsonObject* permission) {
    if (!permission)
        return false;
    // The view-only shape: "viewVault" true and every other permission key present but null.
    QJsonObject expected;
    const QJsonObject all = VaultPermission().toJson();
    for (auto it = all.begin(); it != all.end(); ++it)
        expected.insert(it.key(), QJsonValue::Null);
    expected.insert(QStringLiteral("viewVault"), true);
    permission->remove(QStringLiteral("roleId"));
    return *permission == expected;
}

bool ZorvSupportedEntryTypes::isSupportedForEdit(std::optional<ConnectionType> type,
                                                 const std::optional<QString>& subType) {
    if (!type)
        return false;
    switch (*type) {
    case ConnectionType::WebBrowser:
    case ConnectionType::RDPConfigured:
    case ConnectionType::Group:
    case ConnectionType::Document:
        return true;
    case ConnectionType::DataEntry:
        return subType == QStringLiteral("SecureNote") || subType == QStringLiteral("CreditCard");
    case ConnectionType::Credential:
        return !subType || subType->isEmpty() || *subType == QLatin1String("Default") ||
               *subType == QLatin1String("AccessCode") || *subType == QLatin1String("OTP") ||
               *subType == QLatin1String("PasswordList");
    default:
        return false;
    }
}

DecryptedEntry DecryptedEntry::clone() const {
    DecryptedEntry c = *this;
    // Fresh objects through a JSON round trip, as an editor expects of its copy.
    if (connection)
        c.connection = cm::Connection::fromJson(QByteArrayView(connection->toJsonText()));
    if (metadata)
        c.metadata = EntryMetaData::fromJson(QByteArrayView(metadata->toJsonText()));
    if (audit)
        c.audit = Audit::fromJson(QByteArrayView(audit->toJsonText()));
    c.isFromTemplate = false;
    c.hasResolvablePassword = false;
    c.resolvedCanViewPassword = std::nullopt;
    c.resolvedCanViewSensitive = std::nullopt;
    return c;
}

std::optional<ConnectionType> DecryptedEntry::connectionType() const {
    return connection ? connection->connectionType() : std::nullopt;
}

std::optional<qint64> DecryptedEntry::dataEntrySubType() const {
    if (connectionType() != ConnectionType::DataEntry || !connection->dataEntry())
        return std::nullopt;
    const QJsonObject de = asObject(connection->dataEntry());
    const QJsonArray infos = cm::readValue(de, u"ConnectionTypeInfos").toArray();
    if (infos.isEmpty())
        return std::nullopt;
    return intOf(cm::readValue(infos.first().toObject(), u"DataEntryConnectionType"));
}

bool DecryptedEntry::isFolder() const {
    if (connectionType() == ConnectionType::PAM)
        if (connection->connectionSubType() == QStringLiteral("Group"))
            return true;
    if (metadata && metadata->connectionType)
        return *metadata->connectionType == 25;
    return connectionType() == ConnectionType::Group;
}

bool DecryptedEntry::isRoot() const {
    if (isRootEntry())
        return true;
    if (connectionType() == ConnectionType::PAM)
        return connection->connectionSubType() == QStringLiteral("Root");
    return connectionType() == ConnectionType::Root;
}

bool DecryptedEntry::isSession() const {
    const std::optional<ConnectionType> t = connectionType();
    if (!t)
        return false;
    for (ConnectionType s : kSessionTypes)
        if (s == *t)
            return true;
    return false;
}

bool DecryptedEntry::isPamEntry() const {
    const std::optional<ConnectionType> t = connectionType();
    return t == ConnectionType::PAM || t == ConnectionType::PAMProvider || Entry::isPamEntry();
}

bool DecryptedEntry::isWebLegacy() const {
    return dataEntrySubType() == kWeb;
}
bool DecryptedEntry::isCustomOtherDataEntry() const {
    return dataEntrySubType() == kCustom;
}
bool DecryptedEntry::isSecureNote() const {
    return dataEntrySubType() == kSecureNote;
}
bool DecryptedEntry::isWIFI() const {
    return dataEntrySubType() == kWifi;
}
bool DecryptedEntry::isDriverLicense() const {
    return dataEntrySubType() == kDriverLicense;
}
bool DecryptedEntry::isSocialSecurityNumber() const {
    return dataEntrySubType() == kSocialSecurityNumber;
}
bool DecryptedEntry::isPassport() const {
    return dataEntrySubType() == kPassport;
}
bool DecryptedEntry::isCreditCard() const {
    return dataEntrySubType() == kCreditCard;
}

std::optional<QString> DecryptedEntry::credentialTypeName() const {
    if (!connection || !connection->credentials())
        return std::nullopt;
    const std::optional<qint64> code = intOf(cm::readValue(asObject(connection->credentials()), u"CredentialType"));
    if (!code)
        return std::nullopt;
    const auto type = cm::fromCode<cm::CredentialResolverConnectionType>(*code);
    return type ? std::optional<QString>(cm::shortName(*type)) : std::nullopt;
}

bool DecryptedEntry::isUsernamePasswordOrPasswordList() const {
    if (connectionType() != ConnectionType::Credential)
        return false;
    const std::optional<QString> name = credentialTypeName();
    return !name || *name == QLatin1String("PasswordList") || *name == QLatin1String("Default");
}

bool DecryptedEntry::isRestrictedEntry() const {
    if (aggregatedUserTemporaryPermissions) {
        const EntryPermission merged = EntryPermission::mergeTemporaryPermission(
            aggregatedUserPermissions.value_or(EntryPermission()), *aggregatedUserTemporaryPermissions);
        return merged.viewEntries == false;
    }
    return aggregatedUserPermissions && aggregatedUserPermissions->viewEntries == false;
}

bool DecryptedEntry::shouldOpenWithYelgoOrSkiplane(const EntrySupport& support) {
    return isSession() || !support.isEntrySupported(*this);
}

std::optional<QDateTime> DecryptedEntry::expiryDate() const {
    if (connection && connection->metaInformation())
        if (const auto e = connection->metaInformation()->expiration())
            return e->toQDateTime();
    const std::optional<qint64> sub = dataEntrySubType();
    if (!sub)
        return std::nullopt;
    const QJsonObject de = asObject(connection->dataEntry());
    if (*sub == kCreditCard) {
        if (auto d = dateOf(cm::readValue(de, u"CreditCardExpirationDate")))
            return d;
        bool yearOk = false;
        bool monthOk = false;
        const int year = cm::readValue(de, u"CreditCardExpirationYear").toString().toInt(&yearOk);
        const int month = cm::readValue(de, u"CreditCardExpirationMonth").toString().toInt(&monthOk);
        if (!yearOk || !monthOk)
            return std::nullopt;
        const QDate first(year, month, 1);
        if (!first.isValid())
            return std::nullopt;
        return QDateTime(first, QTime(0, 0), Qt::LocalTime);
    }
    if (*sub == kSerial)
        return dateOf(cm::readValue(de, u"SoftwareExpiration"));
    if (*sub == kPassport)
        return dateOf(cm::readValue(de, u"PassportExpiration"));
    return std::nullopt;
}

bool DecryptedEntry::isExpiredAt(qint64 now) const {
    const bool hasMetaExpiration =
        connection && connection->metaInformation() && connection->metaInformation()->expiration();
    const std::optional<qint64> sub = dataEntrySubType();
    if (hasMetaExpiration || sub == kCreditCard || sub == kSerial || sub == kPassport) {
        const std::optional<QDateTime> d = expiryDate();
        return d && microsOf(*d) < now;
    }
    return connection && connection->status() == kExpiredStatusId;
}

bool DecryptedEntry::isExpiringAt(qint64 now) const {
    auto inWindow = [now](const std::optional<QDateTime>& d) {
        if (!d)
            return false;
        const qint64 minutes = (microsOf(*d) - now) / kMinute;
        return minutes >= 1 && minutes <= kExpiringWindowMinutes;
    };
    if (connection && connection->metaInformation())
        if (const auto e = connection->metaInformation()->expiration())
            if (inWindow(e->toQDateTime()))
                return true;
    const std::optional<qint64> sub = dataEntrySubType();
    if (sub != kPassport && sub != kSerial && sub != kCreditCard)
        return false;
    // The sub-type's own date, even when a general expiration date is set outside the window.
    DecryptedEntry probe;
    probe.connection = connection;
    if (probe.connection && probe.connection->metaInformation())
        probe.connection->metaInformation()->setExpiration(std::nullopt);
    return inWindow(probe.expiryDate());
}

std::optional<QDateTime> DecryptedEntry::expiringDate() const {
    const std::optional<QDateTime> d = expiryDate();
    if (!d)
        return std::nullopt;
    return d->toLocalTime();
}

std::optional<QString> DecryptedEntry::expirationStatusAt(qint64 now) const {
    const std::optional<QDateTime> date = expiringDate();
    if (!date)
        return std::nullopt;
    const qint64 d = microsOf(*date) - now;
    if (d < 0)
        return pastPhrase(-d);
    const qint64 m = d / kMinute;
    if (m < 60)
        return unitText(m, "lblMinute", "lblMinutes");
    const qint64 h = m / 60;
    if (h <= 23) {
        const qint64 v = h + (m % 60 > 29 ? 1 : 0);
        return unitText(v, "lblHour", "lblHours");
    }
    const qint64 n = h / 24;
    if (n <= 29) {
        const qint64 v = n + (h % 24 > 11 ? 1 : 0);
        return unitText(v, "lblDay", "lblDays");
    }
    if (n <= 364) {
        const qint64 v = n / 30 + (n % 30 > 14 ? 1 : 0);
        return unitText(v, "lblMonth", "lblMonths");
    }
    const qint64 v = n / 365 + (n % 365 > 182 ? 1 : 0);
    return unitText(v, "lblYear", "lblYears");
}

bool DecryptedEntry::isExpired() const {
    return isExpiredAt(QDateTime::currentMSecsSinceEpoch() * 1000);
}
bool DecryptedEntry::isExpiring() const {
    return isExpiringAt(QDateTime::currentMSecsSinceEpoch() * 1000);
}
std::optional<QString> DecryptedEntry::expirationStatus() const {
    return expirationStatusAt(QDateTime::currentMSecsSinceEpoch() * 1000);
}

bool DecryptedEntry::isOpenedByMe(const std::optional<QString>& userId) const {
    return resolvedState && openedOrLockedByMe(resolvedState->isOpened, resolvedState->openedAudit, userId);
}

bool DecryptedEntry::isLockedByMe(const std::optional<QString>& userId) const {
    return resolvedState && openedOrLockedByMe(resolvedState->isLockedForEdit, resolvedState->lockedAudit, userId);
}

void DecryptedEntry::isSupportedZorv(ZorvAddEditSupport* support, std::function<void(bool)> done) const {
    const std::optional<ConnectionType> type = connectionType();
    const std::optional<QString> subType = type == ConnectionType::Credential
                                               ? credentialTypeName()
                                               : (connection ? connection->connectionSubType() : std::nullopt);
    if (!support) {
        done(false);
        return;
    }
    auto finish = [type, subType, done](bool versionOk) {
        done(ZorvSupportedEntryTypes::isSupportedForEdit(type, subType) && versionOk);
    };
    if (support->isVersionSupportedForAddEdit()) {
        finish(true);
        return;
    }
    support->isServerAtLeastAddEdit([support, finish](bool ok) {
        if (ok)
            support->setIsVersionSupportedForAddEdit();
        finish(ok);
    });
}

void DecryptedEntry::appendVersionMember(QByteArray& out) const {
    if (version) {
        out.append(QByteArrayView(",\"version\":"));
        appendJsonValue(out, *version);
    }
}

QJsonObject deepPreferAWithBNonNull(const QJsonObject& a, const QJsonObject& b) {
    QJsonObject out;
    QStringList keys = a.keys();
    for (const QString& k : b.keys())
        if (!a.contains(k))
            keys.append(k);
    for (const QString& k : keys) {
        const QJsonValue va = a.value(k);
        const QJsonValue vb = b.value(k);
        if (va.isObject() && vb.isObject())
            out.insert(k, deepPreferAWithBNonNull(va.toObject(), vb.toObject()));
        else if (!vb.isNull() && !vb.isUndefined())
            out.insert(k, vb);
        else
            out.insert(k, va.isUndefined() ? QJsonValue() : va);
    }
    return out;
}

cm::Connection mergedWithNonNullFrom(const cm::Connection& self, const cm::Connection& other) {
    const QJsonObject merged = deepPreferAWithBNonNull(QJsonDocument::fromJson(self.toJsonText()).object(),
                                                       QJsonDocument::fromJson(other.toJsonText()).object());
    return cm::Connection::fromJson(QByteArrayView(QJsonDocument(merged).toJson(QJsonDocument::Compact)));
}

EntryMetaData mergedWithNonNullFrom(const EntryMetaData& self, const EntryMetaData& other) {
    const QJsonObject merged = deepPreferAWithBNonNull(QJsonDocument::fromJson(self.toJsonText()).object(),
                                                       QJsonDocument::fromJson(other.toJsonText()).object());
    return EntryMetaData::fromJson(merged);
}

QMap<QString, QJsonObject> LightEntry::batchDecryptToJsonSync(const QList<LightEntry>& entries, const QByteArray& key) {
    QMap<QString, QJsonObject> out;
    for (const LightEntry& e : entries) {
        if (e.data.isEmpty())
            continue;
        std::optional<QString> clear;
        try {
            clear = CryptoUtils::decryptDataDesktopSync(e.data, key);
        } catch (const std::exception&) {
            // Malformed data of one entry leaves that entry out, not the batch.
            continue;
        }
        if (!clear)
            continue;
        const QJsonValue value = StringHelper::jsonDecodeSafe(*clear);
        if (value.isObject() && !value.toObject().isEmpty())
            out.insert(e.id, value.toObject());
    }
    return out;
}

} // namespace strovane::biz
