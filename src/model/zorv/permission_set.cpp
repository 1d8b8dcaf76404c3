#include "model/zorv/generated/permission_set.h"

#include <algorithm>

namespace strovane::zorv {

bool PermissionSet::isBuiltIn() const {
    static const QLatin1String kBuiltIn[] = {
        QLatin1String("95AA140F-133A-4DC8-8DB0-984D2CF5854A"), QLatin1String("F57190FE-530B-4EFC-A22E-F784D3D3E1EF"),
        QLatin1String("6223993C-66BA-4712-B3DE-01AB91904F2C"), QLatin1String("25C2465B-74C5-4B36-8B3E-D117AE356F95"),
        QLatin1String("9F130856-E07A-4FC8-B7F0-4EDF466DE181"), QLatin1String("B2F2D4A1-D787-4289-BFE7-D6FD9F491E46"),
        QLatin1String("C2838CF7-FC41-422E-ADD4-1D3291543C56"), QLatin1String("4992120E-6569-4448-9532-6FA74D17CD5C"),
        QLatin1String("C3F15DB2-6E70-4AB2-B498-6644D6FD179F"), QLatin1String("0B538EA8-F66C-413A-8EFC-73F4A8248DF5")};
    const QString upper = id.toUpper();
    return std::any_of(std::begin(kBuiltIn), std::end(kBuiltIn), [&](QLatin1String b) { return upper == b; });
}

} // namespace strovane::zorv
