#include "store/appdb/account_rows.h"

#include "store/appdb/row_reader.h"

#include <QUuid>

namespace strovane::appdb {

namespace {

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::optional<QDateTime> parseDate(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    QString value = text->trimmed();
    // Six fraction digits are written; Qt reads three.
    const qsizetype dot = value.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        qsizetype end = dot + 1;
        while (end < value.size() && value.at(end).isDigit())
            ++end;
        if (end - dot - 1 > 3)
            value.remove(dot + 4, end - dot - 4);
    }
    QDateTime parsed = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QVariant isoDate(const std::optional<QDateTime>& date) {
    if (!date)
        return {};
    return date->toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("000");
}

template <typename E> struct EnumNames;
template <> struct EnumNames<TwoFactorEntryType> {
    static constexpr std::pair<TwoFactorEntryType, const char*> values[] = {
        {TwoFactorEntryType::totp, "totp"}, {TwoFactorEntryType::hotp, "hotp"}, {TwoFactorEntryType::sso, "sso"}};
};
template <> struct EnumNames<AuthenticatorImageType> {
    static constexpr std::pair<AuthenticatorImageType, const char*> values[] = {
        {AuthenticatorImageType::Default, "Default"},
        {AuthenticatorImageType::Web, "Web"},
        {AuthenticatorImageType::Custom, "Custom"}};
};

template <typename E> QVariant enumText(const std::optional<E>& value) {
    if (!value)
        return {};
    for (const auto& [member, name] : EnumNames<E>::values) {
        if (member == *value)
            return QString::fromLatin1(name);
    }
    return {};
}

template <typename E> std::optional<E> enumFrom(const std::optional<QString>& text, const char* key) {
    if (!text)
        return std::nullopt;
    for (const auto& [member, name] : EnumNames<E>::values) {
        if (*text == QLatin1String(name))
            return member;
    }
    throw AppDatabaseException(QStringLiteral("TwoFactorEntry: unknown %1 \"%2\"").arg(QLatin1String(key), *text));
}

} // namespace

QuorlenAccount QuorlenAccount::create(QString email, qint64 isSelected, qint64 isStaging) {
    QuorlenAccount account;
    account.id = newUuid();
    account.email = std::move(email);
    account.createdAt = isoLocalNow();
    account.lastAuthenticated = account.createdAt;
    account.isSelected = isSelected;
    account.isStaging = isStaging;
    return account;
}

QString QuorlenAccount::toString() const {
    const auto show = [](const std::optional<QString>& v) {
        return v.value_or(QStringLiteral("null"));
    };
    return QStringLiteral("QuorlenAccount(id: ") + id + ", email: " + email + ", name: " + show(name) +
           ", subject: " + show(subject) + ", isSelected: " + QString::number(isSelected) +
           ", isStaging: " + QString::number(isStaging) + ')';
}

QVariantMap QuorlenAccount::toJson() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("email"), email},
            {QStringLiteral("name"), toVariant(name)},
            {QStringLiteral("subject"), toVariant(subject)},
            {QStringLiteral("picture"), toVariant(picture)},
            {QStringLiteral("createdAt"), createdAt},
            {QStringLiteral("lastAuthenticated"), lastAuthenticated},
            {QStringLiteral("isSelected"), isSelected},
            {QStringLiteral("isStaging"), isStaging}};
}

QuorlenAccount QuorlenAccount::fromJson(const QVariantMap& row) {
    const RowReader reader(row, "QuorlenAccount");
    QuorlenAccount account;
    const std::optional<QString> email = reader.text("email");
    if (!email)
        throw AppDatabaseException(QStringLiteral("QuorlenAccount: the row has no email"));
    account.email = *email;
    account.id = reader.text("id").value_or(newUuid());
    account.name = reader.text("name");
    account.subject = reader.text("subject");
    account.picture = reader.text("picture");
    const QString now = isoLocalNow();
    account.createdAt = reader.text("createdAt").value_or(now);
    account.lastAuthenticated = reader.text("lastAuthenticated").value_or(now);
    account.isSelected = reader.integer("isSelected").value_or(0);
    // Rows older than the staging column hold NULL there: they belong to production.
    account.isStaging = reader.integer("isStaging").value_or(0);
    return account;
}

QuorlenAccount QuorlenAccount::copyWith(QString lastAuthenticated_, std::optional<QString> name_,
                                        std::optional<QString> subject_, std::optional<QString> picture_,
                                        std::optional<qint64> isStaging_) const {
    QuorlenAccount copy = *this;
    copy.lastAuthenticated = std::move(lastAuthenticated_);
    if (name_)
        copy.name = std::move(name_);
    if (subject_)
        copy.subject = std::move(subject_);
    if (picture_)
        copy.picture = std::move(picture_);
    if (isStaging_)
        copy.isStaging = *isStaging_;
    copy.isSelected = 1;
    return copy;
}

size_t qHash(const QuorlenAccount& a, size_t seed) {
    const auto h = [seed](const std::optional<QString>& v) {
        return v ? ::qHash(*v, seed) : size_t(0);
    };
    return ::qHash(a.id, seed) ^ ::qHash(a.email, seed) ^ h(a.name) ^ h(a.subject) ^ h(a.picture) ^
           ::qHash(a.createdAt, seed) ^ ::qHash(a.lastAuthenticated, seed) ^ ::qHash(a.isSelected, seed) ^
           ::qHash(a.isStaging, seed);
}

QVariantMap BusinessRecent::toJson() const {
    return {{QStringLiteral("name"), toVariant(name)},
            {QStringLiteral("url"), toVariant(url)},
            {QStringLiteral("created"), isoDate(created)}};
}

BusinessRecent BusinessRecent::fromJson(const QVariantMap& row) {
    const RowReader reader(row, "BusinessRecent");
    return {reader.text("name"), reader.text("url"), parseDate(reader.text("created"))};
}

QVariantMap ZorvRecent::toJson() const {
    return {{QStringLiteral("serverUrl"), toVariant(serverUrl)},
            {QStringLiteral("serverName"), toVariant(serverName)},
            {QStringLiteral("created"), isoDate(created)}};
}

ZorvRecent ZorvRecent::fromJson(const QVariantMap& row) {
    const RowReader reader(row, "ZorvRecent");
    return {reader.text("serverUrl"), reader.text("serverName"), parseDate(reader.text("created"))};
}

QVariant Uint8ListConverter::toJson(const std::optional<QByteArray>& bytes) {
    if (!bytes)
        return {};
    return QString::fromLatin1(bytes->toHex().toUpper());
}

std::optional<QByteArray> Uint8ListConverter::fromJson(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text.size() % 2 != 0)
            throw AppDatabaseException(QStringLiteral("imageCustom: odd number of hexadecimal digits"));
        for (const QChar c : text) {
            if (!isxdigit(c.unicode()) || c.unicode() > 0x7f)
                throw AppDatabaseException(QStringLiteral("imageCustom: not hexadecimal text"));
        }
        return QByteArray::fromHex(text.toLatin1());
    }
    case QMetaType::QVariantList: {
        QByteArray bytes;
        for (const QVariant& item : value.toList()) {
            bool ok = false;
            const int byte = item.toInt(&ok);
            if (!ok || byte < 0 || byte > 255)
                throw AppDatabaseException(QStringLiteral("imageCustom: value outside a byte"));
            bytes.append(char(byte));
        }
        return bytes;
    }
    default:
        throw AppDatabaseException(QStringLiteral("imageCustom: unexpected value"));
    }
}

QVariantMap TwoFactorEntry::toJson() const {
    return {{QStringLiteral("id"), toVariant(id)},
            {QStringLiteral("name"), toVariant(name)},
            {QStringLiteral("account"), toVariant(account)},
            {QStringLiteral("authReqId"), toVariant(authReqId)},
            {QStringLiteral("code"), toVariant(code)},
            {QStringLiteral("issuer"), toVariant(issuer)},
            {QStringLiteral("key"), toVariant(key)},
            {QStringLiteral("pending"), toVariant(pending)},
            {QStringLiteral("pendingSync"), toVariant(pendingSync)},
            {QStringLiteral("push"), toVariant(push)},
            {QStringLiteral("recordId"), toVariant(recordId)},
            {QStringLiteral("type"), enumText(type)},
            {QStringLiteral("url"), toVariant(url)},
            {QStringLiteral("value"), toVariant(value)},
            {QStringLiteral("image"), toVariant(image)},
            {QStringLiteral("imageCustom"), Uint8ListConverter::toJson(imageCustom)},
            {QStringLiteral("imageType"), enumText(imageType)},
            {QStringLiteral("pushKey"), toVariant(pushKey)},
            {QStringLiteral("pushValue"), toVariant(pushValue)},
            {QStringLiteral("personalData"), toVariant(personalData)},
            {QStringLiteral("tags"), toVariant(tags)},
            {QStringLiteral("codes"), toVariant(codes)},
            {QStringLiteral("deviceKey"), toVariant(deviceKey)},
            {QStringLiteral("token"), toVariant(token)},
            {QStringLiteral("entryOrder"), toVariant(entryOrder)}};
}

TwoFactorEntry TwoFactorEntry::fromJson(const QVariantMap& row) {
    const RowReader r(row, "TwoFactorEntry");
    TwoFactorEntry e;
    e.id = r.text("id");
    e.name = r.text("name").value_or(QString());
    e.account = r.text("account");
    e.authReqId = r.text("authReqId");
    e.code = r.text("code");
    e.issuer = r.text("issuer");
    e.key = r.text("key");
    e.pending = r.integer("pending");
    e.pendingSync = r.integer("pendingSync");
    e.push = r.integer("push");
    e.recordId = r.text("recordId");
    e.type = enumFrom<TwoFactorEntryType>(r.text("type"), "type");
    e.url = r.text("url");
    e.value = r.text("value");
    e.image = r.text("image");
    e.imageCustom = Uint8ListConverter::fromJson(row.value(QStringLiteral("imageCustom")));
    e.imageType = enumFrom<AuthenticatorImageType>(r.text("imageType"), "imageType");
    e.pushKey = r.text("pushKey");
    e.pushValue = r.text("pushValue");
    e.personalData = r.text("personalData");
    e.tags = r.text("tags");
    e.codes = r.text("codes");
    e.deviceKey = r.text("deviceKey");
    e.token = r.text("token");
    e.entryOrder = r.text("entryOrder").value_or(QStringLiteral("0"));
    return e;
}

int TwoFactorEntry::compareTo(const TwoFactorEntry& other) const {
    const int byName = QString::compare(name.value_or(QString()).toLower(), other.name.value_or(QString()).toLower());
    if (byName != 0)
        return byName;
    return QString::compare(account.value_or(QString()).toLower(), other.account.value_or(QString()).toLower());
}

} // namespace strovane::appdb
