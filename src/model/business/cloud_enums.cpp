#include "model/business/cloud_enums.h"

namespace strovane::biz {

std::optional<QuorlenSendRegion> quorlenSendRegionFromName(const QString& name) {
    for (QuorlenSendRegion r : cm::members<QuorlenSendRegion>())
        if (cm::shortName(r) == name)
            return r;
    return std::nullopt;
}

QList<DropdownValue> KeyboardHookHelper::getDropdownValues() {
    return {
        {QStringLiteral("lblOnTheLocalComputer"), QStringLiteral("0"), {}},
        {QStringLiteral("lblOnTheRemoteComputer"), QStringLiteral("1"), {}},
        {QStringLiteral("lblInFullScreenMode"), QStringLiteral("2"), {}},
    };
}

QString PasswordQualityEstimatorHelper::getStringValue(PasswordQualityEstimator level) {
    static const char* const kLabels[] = {"",        "lblPopular", "lblForbidden",  "lblVeryWeak", "lblWeak",
                                          "lblGood", "lblStrong",  "lblVeryStrong", "lblPerfect"};
    const int i = getIntValue(level);
    return i >= 0 && i < 9 ? QString::fromLatin1(kLabels[i]) : QString();
}

int PasswordQualityEstimatorHelper::getIntValue(PasswordQualityEstimator level) {
    return int(positionOf(level));
}

} // namespace strovane::biz
