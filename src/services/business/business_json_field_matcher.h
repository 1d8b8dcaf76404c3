#pragma once

// Whether a search text occurs in the plain fields of a cloud entry's decrypted JSON (PascalCase
// keys), field group by field group as the user's search options select them. Static and
// stateless; only the given map is read. Encrypted fields are never in any list.

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace strovane::biz {

// The field groups a global search may look in.
struct SearchOptions {
    bool includeAll = false;
    bool includeUsername = false;
    bool includeUrl = false;
    bool includeDescription = false;
    bool includeTags = false;
    bool includeHost = false;
    bool includeFolder = false;
    bool includeType = false;
    bool includeStatusMessage = false;
};

class BusinessJsonFieldMatcher {
public:
    BusinessJsonFieldMatcher() = delete;

    static bool matchesSearchOptions(const QJsonObject& entryJson, const QString& searchText,
                                     const SearchOptions& options);
    // True when some tag, lower-cased, is part of some keyword of the entry, lower-cased.
    static bool matchesTags(const QJsonObject& entryJson, const QStringList& tags);

    // The keywords of a cloud entry: comma-separated when the text has commas and no double
    // quotes, otherwise blank-separated words and quoted phrases.
    static QStringList parseKeywordsBusiness(const QString& text);
};

class BusinessJsonFieldMatchAll {
public:
    BusinessJsonFieldMatchAll() = delete;

    static bool matches(const QJsonObject& entryJson, const QString& searchText);
};

} // namespace strovane::biz
