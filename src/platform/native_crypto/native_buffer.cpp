#include "platform/native_crypto/native_buffer.h"

#include <sodium.h>

#include <cstring>
#include <new>

namespace strovane {

NativeBuffer::NativeBuffer(size_t size) : size_(size) {
    // A one-byte allocation for an empty buffer, so the library never sees a null pointer.
    data_ = static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
    if (data_ == nullptr) {
        throw std::bad_alloc();
    }
}

NativeBuffer::NativeBuffer(const QByteArray& bytes) : NativeBuffer(size_t(bytes.size())) {
    if (!bytes.isEmpty()) {
        std::memcpy(data_, bytes.constData(), size_);
    }
}

NativeBuffer::~NativeBuffer() {
    sodium_memzero(data_, size_ == 0 ? 1 : size_);
    std::free(data_);
}

QByteArray NativeBuffer::left(size_t count) const {
    if (count > size_) {
        count = size_;
    }
    return QByteArray(reinterpret_cast<const char*>(data_), qsizetype(count));
}

void wipeBytes(QByteArray& bytes) {
    if (!bytes.isEmpty() && bytes.isDetached()) {
        sodium_memzero(bytes.data(), size_t(bytes.size()));
    }
    bytes.clear();
}

} // namespace strovane
