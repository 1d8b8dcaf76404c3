#include "store/objectstore/flat_builder.h"

#include <algorithm>
#include <cstring>

namespace strovane::obstore {

FlatBuilder::FlatBuilder() {
    buf_.resize(1024);
}

void FlatBuilder::reset() {
    std::memset(at(size_), 0, size_);
    size_ = 0;
    minAlign_ = 1;
    fields_.clear();
    slotCount_ = 0;
}

void FlatBuilder::grow(size_t n) {
    size_t cap = buf_.size();
    while (cap < size_ + n)
        cap *= 2;
    std::vector<uint8_t> grown(cap);
    std::memcpy(grown.data() + cap - size_, buf_.data() + buf_.size() - size_, size_);
    buf_.swap(grown);
}

quint32 FlatBuilder::createString(QByteArrayView utf8) {
    const auto len = size_t(utf8.size());
    preAlign(len + 1, sizeof(quint32));
    const uint8_t zero = 0;
    pushBytes(&zero, 1);
    pushBytes(utf8.data(), len);
    return pushScalar<quint32>(quint32(len));
}

namespace {
// True when no UTF-16 unit of the text is 0x80 or above. Blocks of sixteen let the compiler use vector instructions.
bool isAscii(const char16_t* text, size_t length) {
    char16_t all = 0;
    size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        char16_t block = 0;
        for (size_t k = 0; k < 16; ++k)
            block |= text[i + k];
        all |= block;
    }
    for (; i < length; ++i)
        all |= text[i];
    return all < 0x80;
}

void narrowAscii(const char16_t* __restrict in, uint8_t* __restrict out, size_t length) {
    size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        for (size_t k = 0; k < 16; ++k)
            out[i + k] = uint8_t(in[i + k]);
    }
    for (; i < length; ++i)
        out[i] = uint8_t(in[i]);
}
} // namespace

quint32 FlatBuilder::createString(const QString& text) {
    // Most cached texts are ASCII: narrow them straight into the buffer instead of converting through a copy.
    // constData(), not utf16(): the latter copies a literal's text to add a terminating zero.
    const auto* utf16 = reinterpret_cast<const char16_t*>(text.constData());
    const auto len = size_t(text.size());
    if (!isAscii(utf16, len)) {
        scratch_ = text.toUtf8();
        return createString(QByteArrayView(scratch_));
    }
    preAlign(len + 1, sizeof(quint32));
    const uint8_t zero = 0;
    pushBytes(&zero, 1);
    ensure(len);
    size_ += len;
    narrowAscii(utf16, at(size_), len);
    return pushScalar<quint32>(quint32(len));
}

quint32 FlatBuilder::createStringVector(const QStringList& texts) {
    std::vector<quint32> offsets;
    offsets.reserve(size_t(texts.size()));
    for (const auto& t : texts)
        offsets.push_back(createString(t));
    const size_t bytes = offsets.size() * sizeof(quint32);
    preAlign(bytes, sizeof(quint32));
    preAlign(bytes, sizeof(quint32));
    for (auto it = offsets.rbegin(); it != offsets.rend(); ++it)
        pushScalar<quint32>(referTo(*it));
    return pushScalar<quint32>(quint32(offsets.size()));
}

void FlatBuilder::startTable(int slotCount) {
    fields_.clear();
    slotCount_ = slotCount;
    tableStart_ = quint32(size_);
}

void FlatBuilder::addInt64(int slot, qint64 value) {
    fields_.push_back({pushScalar<qint64>(value), slot});
}

void FlatBuilder::addBool(int slot, bool value) {
    fields_.push_back({pushScalar<quint8>(value ? 1 : 0), slot});
}

void FlatBuilder::addOffset(int slot, quint32 offset) {
    const quint32 rel = referTo(offset);
    fields_.push_back({pushScalar<quint32>(rel), slot});
}

quint32 FlatBuilder::endTable() {
    const quint32 tableLoc = pushScalar<qint32>(0);
    const size_t vtSize = 4 + 2 * size_t(slotCount_);
    pad(vtSize);
    auto* vt = at(size_);
    const auto vtSize16 = quint16(vtSize);
    const auto tableSize16 = quint16(tableLoc - tableStart_);
    std::memcpy(vt, &vtSize16, 2);
    std::memcpy(vt + 2, &tableSize16, 2);
    for (const auto& f : fields_) {
        const auto pos = quint16(tableLoc - f.offset);
        std::memcpy(vt + 4 + 2 * f.slot, &pos, 2);
    }
    const auto soffset = qint32(qint64(size_) - qint64(tableLoc));
    std::memcpy(at(tableLoc), &soffset, 4);
    fields_.clear();
    return tableLoc;
}

void FlatBuilder::finish(quint32 root) {
    preAlign(sizeof(quint32), minAlign_);
    pushScalar<quint32>(referTo(root));
}

QByteArrayView FlatBuilder::data() const {
    return QByteArrayView(reinterpret_cast<const char*>(buf_.data() + buf_.size() - size_), qsizetype(size_));
}

uint8_t* FlatBuilder::mutableData() {
    return at(size_);
}

} // namespace strovane::obstore
