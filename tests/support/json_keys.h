#pragma once

#include "model/connection/json_reader.h"

#include <QByteArray>
#include <QStringList>

#include <string>

namespace strovane::test {

// The top-level keys of a JSON object in the order they were written (QJsonObject would sort them).
inline QStringList keysOf(const QByteArray& json) {
    QStringList keys;
    cm::JsonReader r(json.constData(), json.constData() + json.size());
    std::string scratch;
    r.expect('{');
    if (!r.tryConsume('}')) {
        do {
            keys << QString::fromStdString(std::string(r.readKey(scratch)));
            r.expect(':');
            r.skipValue();
        } while (r.tryConsume(','));
    }
    return keys;
}

} // namespace strovane::test
