#include "platform/native_keys/tessik_handles.h"

#include <QStringDecoder>

#include <sodium.h>

#include <cstdlib>
#include <cstring>

namespace strovane {

namespace {

const TessikApi& api() {
    return TessikLibrary::api();
}

// Runs a text-producing call through a fresh writeable, freed on every path.
QString readThroughWriteable(const std::function<TessikResultRecord*(DiplomatWriteableRecord*)>& call,
                             const char* nullText, const char* failedText) {
    DiplomatWriteableHandle writeable;
    try {
        takeResult(call(writeable.record()),
                   tessikFunction(api().destroyResultVoid, "result_unit_box_TessikError_destroy"), nullText,
                   failedText);
        QString text = writeable.readString();
        writeable.dispose();
        return text;
    } catch (...) {
        writeable.dispose();
        throw;
    }
}

} // namespace

SliceAlloc SliceAlloc::fromString(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    SliceAlloc slice;
    slice.allocated_ = utf8.isEmpty() ? 1 : size_t(utf8.size());
    slice.ptr_ = static_cast<char*>(std::calloc(slice.allocated_, 1));
    if (slice.ptr_ == nullptr) {
        throw std::bad_alloc();
    }
    if (!utf8.isEmpty()) {
        std::memcpy(slice.ptr_, utf8.constData(), size_t(utf8.size()));
        sodium_memzero(utf8.data(), size_t(utf8.size()));
    }
    slice.len_ = size_t(utf8.size());
    return slice;
}

SliceAlloc::SliceAlloc(SliceAlloc&& other) noexcept : ptr_(other.ptr_), len_(other.len_), allocated_(other.allocated_) {
    other.ptr_ = nullptr;
    other.len_ = 0;
    other.allocated_ = 0;
}

void SliceAlloc::free() {
    if (ptr_ != nullptr) {
        sodium_memzero(ptr_, allocated_);
        std::free(ptr_);
        ptr_ = nullptr;
    }
}

DiplomatWriteableHandle::DiplomatWriteableHandle() {
    record_ = static_cast<DiplomatWriteableRecord*>(std::calloc(1, sizeof(DiplomatWriteableRecord)));
    char* buffer = static_cast<char*>(std::calloc(initialCapacity, 1));
    if (record_ == nullptr || buffer == nullptr) {
        std::free(record_);
        std::free(buffer);
        record_ = nullptr;
        throw std::bad_alloc();
    }
    record_->context = nullptr;
    record_->buf = buffer;
    record_->len = 0;
    record_->cap = initialCapacity;
    record_->flush = &DiplomatWriteableHandle::flush;
    record_->grow = &DiplomatWriteableHandle::grow;
}

QString DiplomatWriteableHandle::readString() const {
    if (record_ == nullptr) {
        throw TessikStateError("Writeable freed");
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(record_->buf, qsizetype(record_->len)));
    if (decoder.hasError()) {
        throw TessikException("The key library wrote malformed UTF-8");
    }
    return text;
}

void DiplomatWriteableHandle::dispose() {
    if (record_ == nullptr) {
        return;
    }
    if (record_->buf != nullptr) {
        // The text may be a private key.
        sodium_memzero(record_->buf, record_->cap);
        std::free(record_->buf);
    }
    std::free(record_);
    record_ = nullptr;
}

uint8_t DiplomatWriteableHandle::grow(DiplomatWriteableRecord* record, size_t requested) {
    if (record->cap >= requested) {
        return 1;
    }
    char* bigger = static_cast<char*>(std::calloc(requested, 1));
    if (bigger == nullptr) {
        return 0;
    }
    std::memcpy(bigger, record->buf, record->len);
    sodium_memzero(record->buf, record->cap);
    std::free(record->buf);
    record->buf = bigger;
    record->cap = requested;
    return 1;
}

void DiplomatWriteableHandle::flush(DiplomatWriteableRecord*) {}

void* takeResult(TessikResultRecord* record, TessikApi::DestroyResult destroy, const char* nullText,
                 const char* failedText, const char* nullObjectText) {
    if (record == nullptr) {
        throw TessikException(nullText);
    }
    void* value = record->value;
    const bool ok = record->ok != 0;
    tessikFunction(destroy, "result destroy")(record);
    if (!ok) {
        throw TessikException(failedText);
    }
    if (nullObjectText != nullptr && value == nullptr) {
        throw TessikException(nullObjectText);
    }
    return value;
}

void* TessikHandle::pointer() const {
    if (disposed_) {
        throw TessikStateError("freed");
    }
    return pointer_;
}

void TessikHandle::release() {
    if (disposed_) {
        return;
    }
    disposed_ = true;
    if (pointer_ != nullptr && destroy_ != nullptr) {
        destroy_(pointer_);
    }
}

PemHandle::PemHandle(void* pointer) : TessikHandle(pointer, api().pemDestroy) {}

QString PemHandle::toPemString() {
    void* self = pointer();
    return readThroughWriteable(
        [&](DiplomatWriteableRecord* w) { return tessikFunction(api().pemToRepr, "Pem_to_repr")(self, w); },
        "Null result", "pem to_repr failed");
}

PrivateKeyHandle::PrivateKeyHandle(void* pointer) : TessikHandle(pointer, api().privateKeyDestroy) {}

std::shared_ptr<PemHandle> PrivateKeyHandle::toPem() {
    void* self = pointer();
    void* pem =
        takeResult(tessikFunction(api().privateKeyToPem, "PrivateKey_to_pem")(self), api().destroyResultPrivateKey,
                   "Null result (PrivateKey to_pem)", "PrivateKey to_pem failed", "Null pem from PrivateKey");
    return std::make_shared<PemHandle>(pem);
}

SshPublicKeyHandle::SshPublicKeyHandle(void* pointer) : TessikHandle(pointer, api().publicKeyDestroy) {}

QString SshPublicKeyHandle::toOpenSshString() {
    void* self = pointer();
    return readThroughWriteable(
        [&](DiplomatWriteableRecord* w) {
            return tessikFunction(api().publicKeyToRepr, "SshPublicKey_to_repr")(self, w);
        },
        "Null result", "public key to_repr failed");
}

SshPrivateKeyHandle::SshPrivateKeyHandle(void* pointer) : TessikHandle(pointer, api().destroyPrivateKey) {}

QString SshPrivateKeyHandle::getComment() {
    void* self = pointer();
    return readThroughWriteable(
        [&](DiplomatWriteableRecord* w) {
            return tessikFunction(api().privateKeyGetComment, "SshPrivateKey_get_comment")(self, w);
        },
        "Null result from get_comment", "SshPrivateKey_get_comment failed");
}

std::shared_ptr<PemHandle> SshPrivateKeyHandle::toPem() {
    void* self = pointer();
    void* pem = takeResult(tessikFunction(api().privateToPem, "SshPrivateKey_to_pem")(self), api().destroyResultPem,
                           "Null result (pem)", "to_pem failed", "Null pem");
    return std::make_shared<PemHandle>(pem);
}

std::shared_ptr<SshPublicKeyHandle> SshPrivateKeyHandle::toPublic() {
    void* self = pointer();
    void* pub = tessikFunction(api().privateToPublic, "SshPrivateKey_to_public_key")(self);
    if (pub == nullptr) {
        throw TessikException("Null public key pointer");
    }
    return std::make_shared<SshPublicKeyHandle>(pub);
}

std::shared_ptr<PrivateKeyHandle> SshPrivateKeyHandle::toKey() {
    void* self = pointer();
    void* inner = tessikFunction(api().sshPrivateKeyInnerKey, "SshPrivateKey_inner_key")(self);
    if (inner == nullptr) {
        throw TessikException("SshPrivateKey inner_key returned null (key may not have inner key)");
    }
    return std::make_shared<PrivateKeyHandle>(inner);
}

PuttyPublicKeyHandle::PuttyPublicKeyHandle(void* pointer) : TessikHandle(pointer, api().puttyPublicKeyDestroy) {}

QString PuttyPublicKeyHandle::toRepr() {
    void* self = pointer();
    return readThroughWriteable(
        [&](DiplomatWriteableRecord* w) {
            return tessikFunction(api().puttyPublicKeyToRepr, "PuttyPublicKey_to_repr")(self, w);
        },
        "Null result from PuttyPublicKey_to_repr", "PuttyPublicKey_to_repr failed");
}

PuttyPpkHandle::PuttyPpkHandle(void* pointer) : TessikHandle(pointer, api().puttyDestroy) {}

QString PuttyPpkHandle::getComment() {
    void* self = pointer();
    return readThroughWriteable(
        [&](DiplomatWriteableRecord* w) {
            return tessikFunction(api().puttyGetComment, "PuttyPpk_get_comment")(self, w);
        },
        "Null result from PuttyPpk_get_comment", "PuttyPpk_get_comment failed");
}

QString PuttyPpkHandle::toPpkString() {
    void* self = pointer();
    return readThroughWriteable(
        [&](DiplomatWriteableRecord* w) { return tessikFunction(api().puttyToRepr, "PuttyPpk_to_repr")(self, w); },
        "Null result from PuttyPpk_to_repr", "PuttyPpk_to_repr failed");
}

std::shared_ptr<PuttyPublicKeyHandle> PuttyPpkHandle::extractPuttyPublicKey() {
    void* self = pointer();
    void* pub = takeResult(tessikFunction(api().puttyExtractPuttyPublicKey, "PuttyPpk_extract_putty_public_key")(self),
                           api().destroyResultPuttyPublicKey, "Null result from PuttyPpk_extract_putty_public_key",
                           "PuttyPpk_extract_putty_public_key failed", "Null PuttyPublicKey");
    return std::make_shared<PuttyPublicKeyHandle>(pub);
}

} // namespace strovane
