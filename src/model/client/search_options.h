#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace strovane {

// How several search terms combine; the member's name is stored under "searchParameter".
enum class SearchParameter { AND, OR };

QString searchParameterName(SearchParameter parameter);
std::optional<SearchParameter> searchParameterFromName(const QString& name);

// Which entry fields a search also looks at; stored under "searchOptions" and sent with the quick-access
// window's search requests in the same form.
struct SearchOptions {
    static constexpr const char* preferenceKey = "searchOptions";

    bool includeAll = false;
    bool includeUsername = false;
    bool includeUrl = false;
    bool includeDescription = false;
    bool includeTags = false;
    bool includeHost = false;
    bool includeFolder = false;
    bool includeType = false;
    bool includeStatusMessage = false;
    QStringList defaultVaultIds;
    bool hideEntriesWithoutWebUrl = false;

    // Any of the nine include flags; the vault list and hideEntriesWithoutWebUrl do not count.
    bool hasAnyInclude() const;

    // Every field, in declaration order.
    QString toJsonText() const;
    // Null or missing booleans are false, a null or missing vault list is empty. Throws std::invalid_argument for a
    // value of the wrong JSON type.
    static SearchOptions fromJson(const QJsonObject& json);

    bool operator==(const SearchOptions&) const = default;
};

} // namespace strovane
