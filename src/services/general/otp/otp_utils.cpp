#include "services/general/otp/otp_utils.h"

#include <QMessageAuthenticationCode>
#include <QUrl>
#include <QUrlQuery>

namespace strovane {

namespace {

int wholeNumberOr(const std::optional<QString>& text, int fallback) {
    if (!text)
        return fallback;
    bool ok = false;
    const int n = text->toInt(&ok);
    return ok ? n : fallback;
}

} // namespace

std::optional<QByteArray> OTPUtils::decodeBase32(const QString& text) {
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u'=')
        --end;
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t c = text[i].toUpper().unicode();
        int v;
        if (c >= u'A' && c <= u'Z')
            v = c - u'A';
        else if (c >= u'2' && c <= u'7')
            v = c - u'2' + 26;
        else
            return std::nullopt;
        buffer = (buffer << 5) | static_cast<quint32>(v);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out.append(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

std::optional<QString> OTPUtils::hotp(const QByteArray& key, quint64 counter, const QString& algorithm, int digits) {
    QCryptographicHash::Algorithm hash = QCryptographicHash::Sha1;
    if (algorithm == QLatin1String("SHA256"))
        hash = QCryptographicHash::Sha256;
    else if (algorithm == QLatin1String("SHA512"))
        hash = QCryptographicHash::Sha512;
    QByteArray message(8, '\0');
    for (int i = 7; i >= 0; --i) {
        message[i] = static_cast<char>(counter & 0xFF);
        counter >>= 8;
    }
    const QByteArray mac = QMessageAuthenticationCode::hash(message, key, hash);
    const int offset = static_cast<unsigned char>(mac[mac.size() - 1]) & 0x0F;
    const quint32 binary =
        ((static_cast<unsigned char>(mac[offset]) & 0x7F) << 24) | (static_cast<unsigned char>(mac[offset + 1]) << 16) |
        (static_cast<unsigned char>(mac[offset + 2]) << 8) | static_cast<unsigned char>(mac[offset + 3]);
    if (digits <= 0)
        digits = 6;
    // 31 bits of truncation give at most 10 digits; more only pad with zeros.
    quint64 modulo = 1;
    for (int i = 0; i < std::min(digits, 10); ++i)
        modulo *= 10;
    return QString::number(binary % modulo).rightJustified(digits, u'0');
}

std::optional<QString> OTPUtils::generateTotp(const std::optional<QString>& /*account*/,
                                              const std::optional<QString>& secret,
                                              const std::optional<QString>& algorithm,
                                              const std::optional<QString>& digits,
                                              const std::optional<QString>& period,
                                              const std::optional<QString>& /*issuer*/, const Clock& clock) {
    const int seconds = wholeNumberOr(period, 30);
    const int codeDigits = wholeNumberOr(digits, 6);
    const QString hash = algorithm ? algorithm->toUpper() : QString();
    if (!secret)
        return std::nullopt;
    const std::optional<QByteArray> key = decodeBase32(secret->toUpper());
    if (!key || seconds <= 0 || codeDigits > 64)
        return std::nullopt;
    const qint64 now = clock.now().toSecsSinceEpoch();
    if (now < 0)
        return std::nullopt;
    return hotp(*key, static_cast<quint64>(now / seconds), hash, codeDigits);
}

QString OTPUtils::generateTotpFromUrl(const QString& url, const Clock& clock) {
    const QString failed = QStringLiteral("000000");
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().compare(QLatin1String("otpauth"), Qt::CaseInsensitive) != 0 ||
        parsed.host().compare(QLatin1String("totp"), Qt::CaseInsensitive) != 0)
        return failed;
    const QUrlQuery query(parsed);
    auto item = [&](const char* name) -> std::optional<QString> {
        const QString key = QLatin1String(name);
        if (!query.hasQueryItem(key))
            return std::nullopt;
        return query.queryItemValue(key, QUrl::FullyDecoded);
    };
    const std::optional<QString> secret = item("secret");
    if (!secret || secret->isEmpty())
        return failed;
    const std::optional<QString> code =
        generateTotp(std::nullopt, secret, item("algorithm"), item("digits"), item("period"), item("issuer"), clock);
    return code.value_or(failed);
}

} // namespace strovane
