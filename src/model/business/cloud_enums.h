#pragma once

// Helpers that come with the cloud enumerations.

#include "model/business/camel_json.h"
#include "model/business/dropdown_value.h"
#include "model/business/generated/enums/keyboard_hook.h"
#include "model/business/generated/enums/password_quality_estimator.h"
#include "model/business/generated/enums/quorlen_send_region.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace strovane::biz {

std::optional<QuorlenSendRegion> quorlenSendRegionFromName(const QString& name);

struct KeyboardHookHelper {
    // The choices of the keyboard-hook list; the default value is not offered.
    static QList<DropdownValue> getDropdownValues();
};

struct PasswordQualityEstimatorHelper {
    static QString getStringValue(PasswordQualityEstimator level);
    static int getIntValue(PasswordQualityEstimator level);
};

} // namespace strovane::biz
