#pragma once

#include "model/business/cloud_enums.h"

#include <QList>
#include <QString>

#include <optional>

namespace strovane {

struct Country {
    QString code;
    QString name;
    friend bool operator==(const Country&, const Country&) = default;
};

// The fixed country table: five countries first, then the rest by name.
class CountryHelper {
public:
    CountryHelper() = delete;

    // Built at the first read; every reader shares the one list.
    static QList<Country>& countries();
    // One row per country as `countries` stood at the first read: the name as label, the code as value.
    static const QList<biz::DropdownValue>& getCountryDropdown();
    // Exact matches only: same case, nothing trimmed.
    static std::optional<Country> getCountryByCode(const QString& code);
    static std::optional<Country> getCountryCodeByName(const QString& name);
};

} // namespace strovane
