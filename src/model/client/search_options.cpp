#include "model/client/search_options.h"

#include "core/helpers/string_helper.h"

#include <QJsonArray>
#include <QJsonValue>

#include <stdexcept>

namespace strovane {

namespace {

bool readFlag(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isNull() || value.isUndefined())
        return false;
    if (!value.isBool())
        throw std::invalid_argument(std::string("SearchOptions: \"") + key + "\" is not a boolean");
    return value.toBool();
}

} // namespace

QString searchParameterName(SearchParameter parameter) {
    return parameter == SearchParameter::OR ? QStringLiteral("OR") : QStringLiteral("AND");
}

std::optional<SearchParameter> searchParameterFromName(const QString& name) {
    if (name == QLatin1String("AND"))
        return SearchParameter::AND;
    if (name == QLatin1String("OR"))
        return SearchParameter::OR;
    return std::nullopt;
}

bool SearchOptions::hasAnyInclude() const {
    return includeAll || includeUsername || includeUrl || includeDescription || includeTags || includeHost ||
           includeFolder || includeType || includeStatusMessage;
}

QString SearchOptions::toJsonText() const {
    return StringHelper::jsonEncodeSafe(StringHelper::OrderedMembers{
        {QStringLiteral("includeAll"), includeAll},
        {QStringLiteral("includeUsername"), includeUsername},
        {QStringLiteral("includeUrl"), includeUrl},
        {QStringLiteral("includeDescription"), includeDescription},
        {QStringLiteral("includeTags"), includeTags},
        {QStringLiteral("includeHost"), includeHost},
        {QStringLiteral("includeFolder"), includeFolder},
        {QStringLiteral("includeType"), includeType},
        {QStringLiteral("includeStatusMessage"), includeStatusMessage},
        {QStringLiteral("defaultVaultIds"), QJsonArray::fromStringList(defaultVaultIds)},
        {QStringLiteral("hideEntriesWithoutWebUrl"), hideEntriesWithoutWebUrl},
    });
}

SearchOptions SearchOptions::fromJson(const QJsonObject& json) {
    SearchOptions options;
    options.includeAll = readFlag(json, "includeAll");
    options.includeUsername = readFlag(json, "includeUsername");
    options.includeUrl = readFlag(json, "includeUrl");
    options.includeDescription = readFlag(json, "includeDescription");
    options.includeTags = readFlag(json, "includeTags");
    options.includeHost = readFlag(json, "includeHost");
    options.includeFolder = readFlag(json, "includeFolder");
    options.includeType = readFlag(json, "includeType");
    options.includeStatusMessage = readFlag(json, "includeStatusMessage");
    const QJsonValue vaults = json.value(QLatin1String("defaultVaultIds"));
    if (!vaults.isNull() && !vaults.isUndefined()) {
        if (!vaults.isArray())
            throw std::invalid_argument("SearchOptions: \"defaultVaultIds\" is not a list");
        for (const QJsonValue& id : vaults.toArray()) {
            if (!id.isString())
                throw std::invalid_argument("SearchOptions: \"defaultVaultIds\" holds a value that is no text");
            options.defaultVaultIds.append(id.toString());
        }
    }
    options.hideEntriesWithoutWebUrl = readFlag(json, "hideEntriesWithoutWebUrl");
    return options;
}

} // namespace strovane
