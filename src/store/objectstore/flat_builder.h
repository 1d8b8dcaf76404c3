#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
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
    void pad(size_t n);
    void align(size_t elementSize);
    void preAlign(size_t length, size_t alignment);
    void pushBytes(const void* bytes, size_t n);
    template <typename T> quint32 pushScalar(T value);
    quint32 referTo(quint32 offset);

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
