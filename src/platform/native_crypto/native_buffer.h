#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace strovane {

// A zero-filled buffer handed to a native library. It may hold key material, so its bytes are
// wiped when it is released, on every path.
class NativeBuffer {
public:
    explicit NativeBuffer(size_t size);
    explicit NativeBuffer(const QByteArray& bytes);
    ~NativeBuffer();
    NativeBuffer(const NativeBuffer&) = delete;
    NativeBuffer& operator=(const NativeBuffer&) = delete;

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

    // The first `count` bytes as a byte buffer (count is clamped to the size).
    QByteArray left(size_t count) const;

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// Wipes the bytes of `bytes` when it holds the only reference to them.
void wipeBytes(QByteArray& bytes);

} // namespace strovane
