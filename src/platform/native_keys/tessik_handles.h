#pragma once

#include "platform/native_keys/tessik_library.h"

#include <QString>

#include <functional>
#include <memory>

namespace strovane {

// A string as the library reads it: its UTF-8 bytes in a zero-filled buffer we allocated, and their
// count; never NUL-terminated, never a null pointer (an empty string is one zero byte, length 0).
// The bytes may be a passphrase, so they are wiped when freed.
class SliceAlloc {
public:
    static SliceAlloc fromString(const QString& text);
    ~SliceAlloc() { free(); }
    SliceAlloc(SliceAlloc&& other) noexcept;
    SliceAlloc(const SliceAlloc&) = delete;
    SliceAlloc& operator=(const SliceAlloc&) = delete;

    const char* ptr() const { return ptr_; }
    size_t len() const { return len_; }
    void free();

private:
    SliceAlloc() = default;
    char* ptr_ = nullptr;
    size_t len_ = 0;
    size_t allocated_ = 0;
};

// Owner of one writeable record and its buffer (256 bytes to start). Freed exactly once.
class DiplomatWriteableHandle {
public:
    static constexpr size_t initialCapacity = 256;

    DiplomatWriteableHandle();
    ~DiplomatWriteableHandle() { dispose(); }
    DiplomatWriteableHandle(const DiplomatWriteableHandle&) = delete;
    DiplomatWriteableHandle& operator=(const DiplomatWriteableHandle&) = delete;

    DiplomatWriteableRecord* record() { return record_; }
    // The first len bytes as strict UTF-8. Throws TessikStateError("Writeable freed") after
    // dispose, TessikException for malformed UTF-8.
    QString readString() const;
    void dispose();
    bool isFreed() const { return record_ == nullptr; }

    // The callbacks handed to the library.
    static uint8_t grow(DiplomatWriteableRecord* record, size_t requested);
    static void flush(DiplomatWriteableRecord* record);

private:
    DiplomatWriteableRecord* record_ = nullptr;
};

// Calls a function that returns a result record: a null record raises `nullText`; the record goes
// to `destroy` whatever it says; a zero flag raises `failedText`; where `nullObjectText` is given a
// null object raises it. Returns the object pointer.
void* takeResult(TessikResultRecord* record, TessikApi::DestroyResult destroy, const char* nullText,
                 const char* failedText, const char* nullObjectText = nullptr);

// One library object, released exactly once: by dispose() or, failing that, when the handle goes
// (the finalizer). Only the binding creates handles.
class TessikHandle {
public:
    TessikHandle(void* pointer, TessikApi::Destroy destroy) : pointer_(pointer), destroy_(destroy) {}
    virtual ~TessikHandle() { release(); }
    TessikHandle(const TessikHandle&) = delete;
    TessikHandle& operator=(const TessikHandle&) = delete;

    // The object; throws TessikStateError("freed") once released.
    void* pointer() const;
    bool isDisposed() const { return disposed_; }

protected:
    void release();

private:
    void* pointer_;
    TessikApi::Destroy destroy_;
    bool disposed_ = false;
};

class PemHandle : public TessikHandle {
public:
    explicit PemHandle(void* pointer);
    void dispose() { release(); }
    QString toPemString();
};

class PrivateKeyHandle : public TessikHandle {
public:
    explicit PrivateKeyHandle(void* pointer);
    void dispose() { release(); }
    std::shared_ptr<PemHandle> toPem();
};

class SshPublicKeyHandle : public TessikHandle {
public:
    explicit SshPublicKeyHandle(void* pointer);
    void dispose() { release(); }
    QString toOpenSshString();
};

class SshPrivateKeyHandle : public TessikHandle {
public:
    explicit SshPrivateKeyHandle(void* pointer);
    void dispose() { release(); }
    QString getComment();
    std::shared_ptr<PemHandle> toPem();
    std::shared_ptr<SshPublicKeyHandle> toPublic();
    std::shared_ptr<PrivateKeyHandle> toKey();
};

class PuttyPublicKeyHandle : public TessikHandle {
public:
    explicit PuttyPublicKeyHandle(void* pointer);
    // No dispose: only the finalizer releases it, so toRepr never meets a released object.
    QString toRepr();
};

class PuttyPpkHandle : public TessikHandle {
public:
    explicit PuttyPpkHandle(void* pointer);
    void dispose() { release(); }
    QString getComment();
    QString toPpkString();
    std::shared_ptr<PuttyPublicKeyHandle> extractPuttyPublicKey();
};

} // namespace strovane
