#pragma once

#include <QJsonValue>
#include <QString>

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

} // namespace strovane::biz
