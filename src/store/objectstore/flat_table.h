#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <optional>

namespace strovane::obstore {

// 1970-01-01T00:00:00Z in UTC: the value of an absent date and of a new object's date.
const QDateTime& epoch();

// Reads the root table of one stored record. Every offset and length is checked against the record: a record
// that points outside itself throws RangeError, a date beyond the representable range throws RangeError, and a
// text with a byte of 0x80 or above that is not well-formed UTF-8 throws FormatError. An absent field takes the
// default its accessor gives.
class FlatTable {
public:
    explicit FlatTable(QByteArrayView record);

    bool has(int slot) const { return fieldPos(slot) != 0; }

    // The scalar accessors are inline: the generated readers call them for every field of every record.
    qint64 int64(int slot) const {
        const size_t pos = fieldPos(slot);
        return pos ? load<qint64>(pos) : 0;
    }
    std::optional<qint64> optInt64(int slot) const {
        const size_t pos = fieldPos(slot);
        if (!pos)
            return std::nullopt;
        return load<qint64>(pos);
    }
    bool boolean(int slot) const {
        const size_t pos = fieldPos(slot);
        return pos ? load<quint8>(pos) != 0 : false;
    }
    std::optional<bool> optBool(int slot) const {
        const size_t pos = fieldPos(slot);
        if (!pos)
            return std::nullopt;
        return load<quint8>(pos) != 0;
    }
    QString string(int slot) const;
    std::optional<QString> optString(int slot) const;
    QStringList strings(int slot) const;
    std::optional<QStringList> optStrings(int slot) const;
    // Dates read as UTC date-times: the same instant as the local one, without asking the C library for the
    // zone on every read (a local-time conversion costs thousands of instructions). Convert for display.
    QDateTime date(int slot) const;
    std::optional<QDateTime> optDate(int slot) const;

    // The stored UTF-8 bytes of a text field, unchecked and undecoded, for comparisons; nullopt when absent.
    std::optional<QByteArrayView> rawString(int slot) const;

    // Byte position of a field in the record, 0 when the field is absent.
    size_t fieldPos(int slot) const {
        const size_t entry = 4 + 2 * size_t(slot);
        if (slot < 0 || vtableSize_ < entry + 2)
            return 0;
        const quint16 off = load<quint16>(vtable_ + entry);
        if (off == 0)
            return 0;
        return table_ + off;
    }

    static bool isWellFormedUtf8(const uint8_t* bytes, size_t length);

private:
    template <typename T> T load(size_t pos) const {
        need(pos, sizeof(T));
        T v;
        std::memcpy(&v, d_ + pos, sizeof(T));
        return v;
    }
    void need(size_t pos, size_t length) const {
        if (pos > n_ || length > n_ - pos) [[unlikely]]
            outOfRange();
    }
    [[noreturn]] static void outOfRange();
    QString decodeString(size_t stringPos) const;
    size_t stringAt(size_t fieldPos) const;

    const uint8_t* d_;
    size_t n_;
    size_t table_ = 0;
    size_t vtable_ = 0;
    size_t vtableSize_ = 0;
};

} // namespace strovane::obstore
