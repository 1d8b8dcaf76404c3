#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace strovane {

// The Base64 readings the crypto services need: a tolerant one (either alphabet, missing
// padding repaired) and a strict one (standard alphabet, padded).
namespace base64_text {

// Padding repair: length % 4 == 2 gets "==", == 3 gets "=", anything else is unchanged.
QString addPadding(const QString& text);
// Removes every "=".
QString removePadding(const QString& text);

// True when the padded text is Base64 in one alphabet ("+/" or "-_", not both).
bool isBase64Encoded(const QString& text);
// Bytes of a text that isBase64Encoded accepts; nullopt otherwise. Never throws.
std::optional<QByteArray> decodeTolerant(const QString& text);
// Standard alphabet, length a multiple of 4, at most two "=" at the end; nullopt otherwise.
std::optional<QByteArray> decodeStrict(const QString& text);

QString encode(const QByteArray& bytes);
// URL-safe alphabet; padding kept unless `omitPadding`.
QString encodeUrl(const QByteArray& bytes, bool omitPadding);

} // namespace base64_text
} // namespace strovane
