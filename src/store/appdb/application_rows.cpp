#include "store/appdb/application_rows.h"

#include "store/appdb/row_reader.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSet>

namespace strovane::appdb {

namespace {

std::optional<QString> formatAutofill(const std::optional<QString>& stamp) {
    if (!stamp)
        return std::nullopt;
    QString text = stamp->trimmed();
    text.replace(QLatin1Char(' '), QLatin1Char('T'));
    // Qt reads at most milliseconds; longer fractions are cut to three digits.
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        qsizetype end = dot + 1;
        while (end < text.size() && text.at(end).isDigit())
            ++end;
        if (end - dot - 1 > 3)
            text.remove(dot + 4, end - dot - 4);
    }
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

void normaliseInteger(QVariantMap& row, const char* key) {
    const QString name = QString::fromLatin1(key);
    if (row.contains(name))
        row[name] = RowReader::textToInteger(row.value(name));
}

} // namespace

QJsonObject BusinessSettings::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("landingVaultId"), landingVaultId ? QJsonValue(*landingVaultId) : QJsonValue());
    return json;
}

BusinessSettings BusinessSettings::fromJson(const QJsonObject& json) {
    BusinessSettings settings;
    const QJsonValue value = json.value(QStringLiteral("landingVaultId"));
    if (value.isString())
        settings.landingVaultId = value.toString();
    return settings;
}

BusinessApplication::BusinessApplication() {
    isCurrent = 0;
    status = 0;
    isPersonal = 0;
    skipOfflineMessage = 0;
    forceBiometricLock = 0;
    migratedFromPersonal = 0;
    priority = 0;
}

#define STROVANE_WRITE(name) map.insert(QStringLiteral(#name), toVariant(name));

QVariantMap BusinessApplication::toJson() const {
    QVariantMap map;
    STROVANE_BUSINESS_TEXT(STROVANE_WRITE)
    STROVANE_BUSINESS_TEXT_EMPTY(STROVANE_WRITE)
    STROVANE_BUSINESS_INT_ZERO(STROVANE_WRITE)
    STROVANE_BUSINESS_INT(STROVANE_WRITE)
    STROVANE_WRITE(autoSyncDelay)
    map.insert(QStringLiteral("settings"),
               QString::fromUtf8(QJsonDocument(settings.toJson()).toJson(QJsonDocument::Compact)));
    return map;
}

#define STROVANE_READ_TEXT(name) app.name = reader.text(#name);
#define STROVANE_READ_TEXT_EMPTY(name) app.name = reader.text(#name).value_or(QString());
#define STROVANE_READ_INT_ZERO(name) app.name = reader.integer(#name).value_or(0);
#define STROVANE_READ_INT(name) app.name = reader.integer(#name);

BusinessApplication BusinessApplication::fromJson(QVariantMap row) {
    normaliseInteger(row, "status");
    normaliseInteger(row, "isCurrent");
    BusinessApplication app;
    const RowReader reader(row, "BusinessApplication");
    STROVANE_BUSINESS_TEXT(STROVANE_READ_TEXT)
    STROVANE_BUSINESS_TEXT_EMPTY(STROVANE_READ_TEXT_EMPTY)
    STROVANE_BUSINESS_INT_ZERO(STROVANE_READ_INT_ZERO)
    STROVANE_BUSINESS_INT(STROVANE_READ_INT)
    app.autoSyncDelay = reader.real("autoSyncDelay");
    // Rows of this program always hold an object; other text (or none) reads as empty settings.
    if (const std::optional<QString> settings = reader.text("settings")) {
        const QJsonDocument doc = QJsonDocument::fromJson(settings->toUtf8());
        if (doc.isObject())
            app.settings = BusinessSettings::fromJson(doc.object());
    }
    return app;
}

std::optional<QString> BusinessApplication::getAutofillTimeStamp() const {
    return formatAutofill(autofillTimeStamp);
}

#define STROVANE_SAME(name) &&name == other.name

bool BusinessApplication::sameFields(const BusinessApplication& other) const {
    return settings == other.settings && autoSyncDelay == other.autoSyncDelay STROVANE_BUSINESS_TEXT(STROVANE_SAME)
                                                              STROVANE_BUSINESS_TEXT_EMPTY(STROVANE_SAME)
                                                                  STROVANE_BUSINESS_INT_ZERO(STROVANE_SAME)
                                                                      STROVANE_BUSINESS_INT(STROVANE_SAME);
}

ZorvApplication::ZorvApplication() {
    systemMessageHashToHide = QString();
    priority = 0;
}

QVariantMap ZorvApplication::toJson() const {
    QVariantMap map;
    STROVANE_ZORV_TEXT(STROVANE_WRITE)
    STROVANE_ZORV_TEXT_EMPTY(STROVANE_WRITE)
    STROVANE_ZORV_INT_ZERO(STROVANE_WRITE)
    STROVANE_ZORV_INT(STROVANE_WRITE)
    STROVANE_WRITE(autoSyncDelay)
    return map;
}

ZorvApplication ZorvApplication::fromJson(QVariantMap row) {
    normaliseInteger(row, "status");
    normaliseInteger(row, "isAdmin");
    normaliseInteger(row, "isCurrent");
    ZorvApplication app;
    const RowReader reader(row, "ZorvApplication");
    STROVANE_ZORV_TEXT(STROVANE_READ_TEXT)
    STROVANE_ZORV_TEXT_EMPTY(STROVANE_READ_TEXT_EMPTY)
    STROVANE_ZORV_INT_ZERO(STROVANE_READ_INT_ZERO)
    STROVANE_ZORV_INT(STROVANE_READ_INT)
    app.autoSyncDelay = reader.real("autoSyncDelay");
    return app;
}

std::optional<QString> ZorvApplication::getAutofillTimeStamp() const {
    return formatAutofill(autofillTimeStamp);
}

bool ZorvApplication::sameFields(const ZorvApplication& other) const {
    return autoSyncDelay == other.autoSyncDelay STROVANE_ZORV_TEXT(STROVANE_SAME)
                                STROVANE_ZORV_TEXT_EMPTY(STROVANE_SAME) STROVANE_ZORV_INT_ZERO(STROVANE_SAME)
                                    STROVANE_ZORV_INT(STROVANE_SAME);
}

size_t qHash(const BusinessApplication& app, size_t seed) {
    return ::qHash(app.url.value_or(QString()), seed);
}
size_t qHash(const ZorvApplication& app, size_t seed) {
    return ::qHash(app.serverUrl.value_or(QString()), seed);
}

QVariantMap SelectedApplicationContext::toJson() const {
    return {{QStringLiteral("id"), toVariant(id)},
            {QStringLiteral("serverUrl"), toVariant(serverUrl)},
            {QStringLiteral("userID"), toVariant(userID)},
            {QStringLiteral("type"), toVariant(type)}};
}

SelectedApplicationContext SelectedApplicationContext::fromJson(const QVariantMap& row) {
    const RowReader reader(row, "SelectedApplicationContext");
    SelectedApplicationContext context;
    context.id = reader.text("id");
    context.serverUrl = reader.text("serverUrl");
    context.userID = reader.text("userID");
    context.type = reader.integer("type");
    return context;
}

namespace {
QString lightTypeName(LightApplicationType type) {
    switch (type) {
    case LightApplicationType::PasswordVandry:
        return QStringLiteral("PasswordVandry");
    case LightApplicationType::Personal:
        return QStringLiteral("Personal");
    case LightApplicationType::Zorv:
        break;
    }
    return QStringLiteral("Zorv");
}

std::optional<QString> jsonText(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        throw AppDatabaseException(QStringLiteral("LightApplication: \"%1\" is not text").arg(QLatin1String(key)));
    return value.toString();
}
} // namespace

QJsonObject LightApplication::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("applicationId"), applicationId ? QJsonValue(*applicationId) : QJsonValue());
    json.insert(QStringLiteral("applicationName"), applicationName ? QJsonValue(*applicationName) : QJsonValue());
    json.insert(QStringLiteral("applicationType"),
                applicationType ? QJsonValue(lightTypeName(*applicationType)) : QJsonValue());
    json.insert(QStringLiteral("connectedUserDisplay"),
                connectedUserDisplay ? QJsonValue(*connectedUserDisplay) : QJsonValue());
    return json;
}

LightApplication LightApplication::fromJson(const QJsonObject& json) {
    LightApplication app;
    app.applicationId = jsonText(json, "applicationId");
    app.applicationName = jsonText(json, "applicationName");
    app.connectedUserDisplay = jsonText(json, "connectedUserDisplay");
    if (const std::optional<QString> type = jsonText(json, "applicationType")) {
        for (LightApplicationType candidate :
             {LightApplicationType::PasswordVandry, LightApplicationType::Personal, LightApplicationType::Zorv}) {
            if (lightTypeName(candidate) == *type)
                app.applicationType = candidate;
        }
        if (!app.applicationType)
            throw AppDatabaseException(QStringLiteral("LightApplication: unknown application type ") + *type);
    }
    return app;
}

QStringList duplicateDatasourceNames(const QList<std::optional<LightApplication>>& applications) {
    QStringList order;
    QHash<QString, QSet<QString>> idsByName;
    for (const std::optional<LightApplication>& app : applications) {
        if (!app)
            continue;
        const QString name = app->applicationName.value_or(QString());
        if (name.isEmpty())
            continue;
        if (!idsByName.contains(name))
            order.append(name);
        idsByName[name].insert(app->applicationId.value_or(QString()));
    }
    QStringList duplicates;
    for (const QString& name : std::as_const(order)) {
        if (idsByName.value(name).size() > 1)
            duplicates.append(name);
    }
    return duplicates;
}

} // namespace strovane::appdb
