#pragma once

#include <QString>

#include <functional>

namespace strovane {

// Where the crypto and storage services send their log lines: the application log at level error
// unless a sink is set (tests capture the lines). Never pass key material, tokens or plaintext.
using CryptoLogSink = std::function<void(const QString&)>;

void setCryptoLogSink(CryptoLogSink sink);
void cryptoLog(const QString& message);

} // namespace strovane
