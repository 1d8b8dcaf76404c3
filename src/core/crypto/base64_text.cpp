#include "core/crypto/base64_text.h"

#include "core/helpers/string_helper.h"

namespace strovane::base64_text {

namespace {

bool isAlnum(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}

// Checks the shape shared by both readings; sets which alphabet pair was used.
bool wellFormed(const QString& padded, bool allowUrl) {
    if (padded.isEmpty() || padded.size() % 4 != 0) {
        return false;
    }
    qsizetype end = padded.size();
    int pads = 0;
    while (end > 0 && padded.at(end - 1) == QLatin1Char('=')) {
        --end;
        ++pads;
    }
    if (pads > 2 || end == 0) {
        return false;
    }
    bool standard = false;
    bool url = false;
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = padded.at(i);
        if (isAlnum(c)) {
            continue;
        }
        if (c == QLatin1Char('+') || c == QLatin1Char('/')) {
            standard = true;
        } else if (allowUrl && (c == QLatin1Char('-') || c == QLatin1Char('_'))) {
            url = true;
        } else {
            return false;
        }
    }
    return !(standard && url);
}

} // namespace

QString addPadding(const QString& text) {
    switch (text.size() % 4) {
    case 2:
        return text + QStringLiteral("==");
    case 3:
        return text + QStringLiteral("=");
    default:
        return text;
    }
}

QString removePadding(const QString& text) {
    QString out = text;
    out.remove(QLatin1Char('='));
    return out;
}

bool isBase64Encoded(const QString& text) {
    return StringHelper::isBase64Encoded(text);
}

std::optional<QByteArray> decodeTolerant(const QString& text) {
    return StringHelper::base64DecodeSafe(text);
}

std::optional<QByteArray> decodeStrict(const QString& text) {
    if (text.isEmpty()) {
        return QByteArray();
    }
    if (!wellFormed(text, false)) {
        return std::nullopt;
    }
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                 QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        return std::nullopt;
    }
    return result.decoded;
}

QString encode(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

QString encodeUrl(const QByteArray& bytes, bool omitPadding) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding |
                       (omitPadding ? QByteArray::OmitTrailingEquals : QByteArray::KeepTrailingEquals)));
}

} // namespace strovane::base64_text
