#pragma once

#include <QString>
#include <QUrl>

namespace strovane::biz {

// An id or query value as one percent-encoded piece of a path, so that a hostile value cannot
// reach another path or add query members.
inline QString pathSegment(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace strovane::biz
