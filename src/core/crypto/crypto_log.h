#pragma once

#include <QString>

#include <functional>

namespace strovane {

// Where the crypto and storage services send their log lines (level error). Start-up points it
// at the application log; tests capture it. Never pass key material, tokens or plaintext.
using CryptoLogSink = std::function<void(const QString&)>;

void setCryptoLogSink(CryptoLogSink sink);
void cryptoLog(const QString& message);

} // namespace strovane
