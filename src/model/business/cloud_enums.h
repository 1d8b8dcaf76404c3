#pragma once

// Helpers that come with the cloud enumerations.

#include "model/business/camel_json.h"
#include "model/business/generated/enums/keyboard_hook.h"
#include "model/business/generated/enums/password_quality_estimator.h"
#include "model/business/generated/enums/quorlen_send_region.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace strovane::biz {

// One choice of a drop-down list: its label (ready text or a message key the list's owner
// translates), the value it stands for (an enumeration's code as decimal text), any data the list
// carries with it, and whether it can be chosen.
struct DropdownValue {
    QString name;
    QString value;
    QJsonValue data = QJsonValue(QJsonValue::Undefined);
    bool enabled = true;
    friend bool operator==(const DropdownValue&, const DropdownValue&) = default;
};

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
