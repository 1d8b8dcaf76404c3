#include "core/crypto/crypto_log.h"

#include "core/log/log_helper.h"

#include <mutex>

namespace strovane {

namespace {
std::mutex sinkMutex;
CryptoLogSink& sinkSlot() {
    static CryptoLogSink sink;
    return sink;
}
} // namespace

void setCryptoLogSink(CryptoLogSink sink) {
    std::lock_guard lock(sinkMutex);
    sinkSlot() = std::move(sink);
}

void cryptoLog(const QString& message) {
    CryptoLogSink sink;
    {
        std::lock_guard lock(sinkMutex);
        sink = sinkSlot();
    }
    if (sink) {
        sink(message);
    } else {
        LogHelper::writeInLog(message, LogLevel::error);
    }
}

} // namespace strovane
