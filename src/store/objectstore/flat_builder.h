#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <vector>

namespace strovane::obstore {

// Builds one FlatBuffers table per buffer, back to front like the stock builder, but with the record layout our
// stores use: the vtable always carries every slot the table was opened with (trailing empty ones too), and
// nothing is elided because it equals a default. The stock builder trims both, which would change the bytes.
class FlatBuilder {
public:
    FlatBuilder();

    void reset();

    quint32 createString(QByteArrayView utf8);
    quint32 createString(const QString& text);
    quint32 createStringVector(const QStringList& texts);

    void startTable(int slotCount);
    void addInt64(int slot, qint64 value);
    void addBool(int slot, bool value);
    void addOffset(int slot, quint32 offset);
    quint32 endTable();
    void finish(quint32 root);

    // The finished buffer; valid until the next reset.
    QByteArrayView data() const;
    uint8_t* mutableData();
    size_t size() const { return size_; }

private:
    struct FieldLoc {
        quint32 offset;
        int slot;
    };

    uint8_t* at(size_t offsetFromEnd) { return buf_.data() + buf_.size() - offsetFromEnd; }
    void ensure(size_t n) {
        if (size_ + n > buf_.size())
            grow(n);
    }
    void grow(size_t n);
    // The helpers below run several times for every field of every record written, so they are inline.
    static size_t paddingBytes(size_t bufSize, size_t scalarSize) { return (~bufSize + 1) & (scalarSize - 1); }
    void pad(size_t n) {
        ensure(n);
        size_ += n;
    }
    void align(size_t elementSize) {
        if (elementSize > minAlign_)
            minAlign_ = elementSize;
        pad(paddingBytes(size_, elementSize));
    }
    void preAlign(size_t length, size_t alignment) {
        if (alignment > minAlign_)
            minAlign_ = alignment;
        pad(paddingBytes(size_ + length, alignment));
    }
    void pushBytes(const void* bytes, size_t n) {
        ensure(n);
        size_ += n;
        if (n)
            std::memcpy(at(size_), bytes, n);
    }
    template <typename T> quint32 pushScalar(T value) {
        align(sizeof(T));
        // The target is little-endian x86-64; FlatBuffers is little-endian too.
        pushBytes(&value, sizeof(T));
        return quint32(size_);
    }
    quint32 referTo(quint32 offset) {
        align(sizeof(quint32));
        return quint32(size_) - offset + quint32(sizeof(quint32));
    }

    // Bytes below the written part are always zero, so padding needs no writes; reset clears what was written.
    std::vector<uint8_t> buf_;
    size_t size_ = 0;
    size_t minAlign_ = 1;
    std::vector<FieldLoc> fields_;
    int slotCount_ = 0;
    quint32 tableStart_ = 0;
    QByteArray scratch_;
};

} // namespace strovane::obstore
