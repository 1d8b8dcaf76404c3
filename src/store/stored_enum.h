#pragma once

// Enumerations are cached by their position in the enumeration, not by their code.

#include "model/connection/enum_meta.h"
#include "model/connection/read_error.h"

#include <QString>

#include <optional>

namespace strovane::stored {

// The value at a stored position; a position outside the enumeration fails the conversion.
template <class E> E positionIn(qint64 stored, const char* what) {
    const cm::EnumMeta& m = enumMeta(E{});
    if (stored < 0 || stored >= m.count)
        throw cm::ReadError(
            cm::ReadError::Kind::Argument,
            QStringLiteral("Invalid value: Not in inclusive range 0..%1: %2").arg(m.count - 1).arg(stored),
            QString::fromLatin1(what));
    return static_cast<E>(m.codeAt(qint32(stored)));
}

template <class E> std::optional<E> positionIn(const std::optional<qint64>& stored, const char* what) {
    if (!stored)
        return std::nullopt;
    return positionIn<E>(*stored, what);
}

// The position a value is stored at.
template <class E> qint64 ordinal(E value) {
    return qint64(cm::indexOf(value));
}

template <class E> std::optional<qint64> ordinal(const std::optional<E>& value) {
    if (!value)
        return std::nullopt;
    return ordinal(*value);
}

} // namespace strovane::stored
