#include "store/objectstore/flat_table.h"

#include "store/objectstore/errors.h"

#include <cstring>

namespace strovane::obstore {

namespace {
constexpr qint64 kMaxDateMs = 8'640'000'000'000'000LL;
}

FlatTable::FlatTable(QByteArrayView record)
    : d_(reinterpret_cast<const uint8_t*>(record.data())), n_(size_t(record.size())) {
    need(0, 4);
    table_ = load<quint32>(0);
    need(table_, 4);
    const qint64 vt = qint64(table_) - qint64(load<qint32>(table_));
    if (vt < 0 || size_t(vt) + 4 > n_)
        throw RangeError(QStringLiteral("Record vtable lies outside the record"));
    vtable_ = size_t(vt);
    vtableSize_ = load<quint16>(vtable_);
    if (vtableSize_ < 4 || (vtableSize_ & 1))
        throw RangeError(QStringLiteral("Record vtable has an invalid size"));
    need(vtable_, vtableSize_);
}

const QDateTime& epoch() {
    static const QDateTime value = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    return value;
}

void FlatTable::outOfRange() {
    throw RangeError(QStringLiteral("Record offset out of range"));
}

size_t FlatTable::stringAt(size_t pos) const {
    const size_t target = pos + load<quint32>(pos);
    const size_t length = load<quint32>(target);
    // length, bytes and the terminating zero
    need(target + 4, length);
    need(target + 4 + length, 1);
    return target;
}

namespace {
// True when every byte is below 0x80; eight bytes at a time.
bool isAscii(const uint8_t* bytes, size_t length) {
    quint64 all = 0;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, 8);
        all |= word;
    }
    for (; i < length; ++i)
        all |= bytes[i];
    return (all & 0x8080808080808080ULL) == 0;
}
} // namespace

QString FlatTable::decodeString(size_t target) const {
    const size_t length = load<quint32>(target);
    const auto* bytes = reinterpret_cast<const char*>(d_ + target + 4);
    // Most stored texts are ASCII, where a byte is its character: Qt widens those with vector instructions.
    if (isAscii(d_ + target + 4, length))
        return QString::fromLatin1(bytes, qsizetype(length));
    if (!isWellFormedUtf8(d_ + target + 4, length))
        throw FormatError(QStringLiteral("Stored text is not well-formed UTF-8"));
    return QString::fromUtf8(bytes, qsizetype(length));
}

QString FlatTable::string(int slot) const {
    const size_t pos = fieldPos(slot);
    return pos ? decodeString(stringAt(pos)) : QString(QLatin1String(""));
}

std::optional<QString> FlatTable::optString(int slot) const {
    const size_t pos = fieldPos(slot);
    if (!pos)
        return std::nullopt;
    return decodeString(stringAt(pos));
}

std::optional<QByteArrayView> FlatTable::rawString(int slot) const {
    const size_t pos = fieldPos(slot);
    if (!pos)
        return std::nullopt;
    const size_t target = stringAt(pos);
    return QByteArrayView(reinterpret_cast<const char*>(d_ + target + 4), qsizetype(load<quint32>(target)));
}

std::optional<QStringList> FlatTable::optStrings(int slot) const {
    const size_t pos = fieldPos(slot);
    if (!pos)
        return std::nullopt;
    const size_t vec = pos + load<quint32>(pos);
    const size_t count = load<quint32>(vec);
    if (count > (n_ - vec - 4) / 4)
        throw RangeError(QStringLiteral("Record vector out of range"));
    QStringList out;
    out.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i)
        out.append(decodeString(stringAt(vec + 4 + 4 * i)));
    return out;
}

QStringList FlatTable::strings(int slot) const {
    auto v = optStrings(slot);
    return v ? std::move(*v) : QStringList();
}

std::optional<QDateTime> FlatTable::optDate(int slot) const {
    const auto ms = optInt64(slot);
    if (!ms)
        return std::nullopt;
    if (*ms > kMaxDateMs || *ms < -kMaxDateMs)
        throw RangeError(QStringLiteral("Stored date out of range"));
    return QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
}

QDateTime FlatTable::date(int slot) const {
    auto v = optDate(slot);
    return v ? *v : epoch();
}

bool FlatTable::isWellFormedUtf8(const uint8_t* s, size_t n) {
    size_t i = 0;
    while (i < n) {
        const uint8_t c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (n - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const uint8_t cc = s[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace strovane::obstore
