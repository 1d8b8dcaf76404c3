#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace strovane::cm {

// The code table of one enumeration: members in declaration order with their JSON codes.
struct EnumMeta {
    const char* name;
    const char* const* members;
    const qint32* codes; // nullptr when every code equals its index
    qint32 count;

    qint32 codeAt(qint32 index) const { return codes ? codes[index] : index; }
    // Index of the member with this code, or -1.
    qint32 indexOfCode(qint64 code) const;
    // "`<value>` is not one of the supported values: 0, 1, 2"
    QString unsupportedMessage(const QString& valueText) const;
};

// Generated for every enumeration E: `const EnumMeta& enumMeta(E)`. The helpers below work on any.
template <class E> qint32 codeOf(E e) {
    return static_cast<qint32>(e);
}
template <class E> qint32 indexOf(E e) {
    return enumMeta(e).indexOfCode(static_cast<qint32>(e));
}
template <class E> QString shortName(E e) {
    const EnumMeta& m = enumMeta(e);
    const qint32 i = m.indexOfCode(static_cast<qint32>(e));
    return i < 0 ? QString() : QString::fromLatin1(m.members[i]);
}
// "ConnectionType.RDPConfigured"
template <class E> QString text(E e) {
    const EnumMeta& m = enumMeta(e);
    const qint32 i = m.indexOfCode(static_cast<qint32>(e));
    return QString::fromLatin1(m.name) + QLatin1Char('.') + (i < 0 ? QString() : QString::fromLatin1(m.members[i]));
}
template <class E> std::optional<E> fromCode(qint64 code) {
    if (enumMeta(E{}).indexOfCode(code) < 0)
        return std::nullopt;
    return static_cast<E>(code);
}
template <class E> QList<E> members() {
    const EnumMeta& m = enumMeta(E{});
    QList<E> out;
    out.reserve(m.count);
    for (qint32 i = 0; i < m.count; ++i)
        out.append(static_cast<E>(m.codeAt(i)));
    return out;
}

} // namespace strovane::cm
