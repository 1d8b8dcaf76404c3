#include "services/general/definitions/country_helper.h"

#include "services/general/definitions/generated/country_table.h"

namespace strovane {

QList<Country>& CountryHelper::countries() {
    static QList<Country> list = [] {
        QList<Country> out;
        out.reserve(definitions_data::kCountryCount);
        for (const auto& row : definitions_data::kCountries)
            out.append(Country{QString::fromUtf8(row[0]), QString::fromUtf8(row[1])});
        return out;
    }();
    return list;
}

const QList<biz::DropdownValue>& CountryHelper::getCountryDropdown() {
    static const QList<biz::DropdownValue> rows = [] {
        QList<biz::DropdownValue> out;
        for (const Country& c : countries())
            out.append(biz::DropdownValue{c.name, c.code});
        return out;
    }();
    return rows;
}

std::optional<Country> CountryHelper::getCountryByCode(const QString& code) {
    for (const Country& c : countries()) {
        if (c.code == code)
            return c;
    }
    return std::nullopt;
}

std::optional<Country> CountryHelper::getCountryCodeByName(const QString& name) {
    for (const Country& c : countries()) {
        if (c.name == name)
            return c;
    }
    return std::nullopt;
}

} // namespace strovane
