#include "model/client/totp_parameters.h"

#include <QUrl>
#include <QUrlQuery>

namespace strovane {

QString totpAlgorithmName(TotpAlgorithm algorithm) {
    switch (algorithm) {
    case TotpAlgorithm::SHA256:
        return QStringLiteral("SHA256");
    case TotpAlgorithm::SHA512:
        return QStringLiteral("SHA512");
    case TotpAlgorithm::SHA1:
        break;
    }
    return QStringLiteral("SHA1");
}

bool isValidBase32(const QString& text) {
    // RFC 4648 alphabet; padding, when present, completes the last group of 8.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char('='))
        --end;
    const qsizetype padding = text.size() - end;
    if (padding > 0 && text.size() % 8 != 0)
        return false;
    if (padding > 6)
        return false;
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = text[i];
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('2') && c <= QLatin1Char('7'))))
            return false;
    }
    // A trailing group of 1, 3 or 6 characters holds no whole byte.
    const qsizetype rest = end % 8;
    return rest != 1 && rest != 3 && rest != 6;
}

bool isValidBase64Padded(const QString& text) {
    if (text.size() % 4 != 0)
        return false;
    const QByteArray bytes = text.toLatin1();
    if (QString::fromLatin1(bytes) != text)
        return false;
    const auto result = QByteArray::fromBase64Encoding(bytes, QByteArray::AbortOnBase64DecodingErrors);
    return result.decodingStatus == QByteArray::Base64DecodingStatus::Ok;
}

std::optional<TotpParameters> TotpParameters::fromUrl(const QString& url) {
    const QUrl uri(url, QUrl::StrictMode);
    if (!uri.isValid())
        return std::nullopt;
    // Query components: "+" stands for a blank.
    QString rawQuery = uri.query(QUrl::FullyEncoded);
    rawQuery.replace(QLatin1Char('+'), QStringLiteral("%20"));
    const QUrlQuery query(rawQuery);
    auto parameter = [&query](const char* name) -> std::optional<QString> {
        if (!query.hasQueryItem(QLatin1String(name)))
            return std::nullopt;
        return query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
    };

    TotpParameters parameters;
    const QStringList segments = uri.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parameters.label = segments.isEmpty() ? QStringLiteral("Unknown") : QUrl::fromPercentEncoding(segments[0].toUtf8());
    parameters.secret = parameter("secret").value_or(QString()).toUpper();
    const QString algorithm = parameter("algorithm").value_or(QStringLiteral("SHA1"));
    if (algorithm == QLatin1String("SHA256"))
        parameters.algorithm = TotpAlgorithm::SHA256;
    else if (algorithm == QLatin1String("SHA512"))
        parameters.algorithm = TotpAlgorithm::SHA512;
    if (parameters.secret.isEmpty())
        return std::nullopt;
    if (!isValidBase32(parameters.secret) && !isValidBase64Padded(parameters.secret))
        return std::nullopt;
    parameters.issuer = parameter("issuer").value_or(QStringLiteral("Unknown"));
    bool ok = false;
    const int digits = parameter("digits").value_or(QStringLiteral("6")).toInt(&ok);
    parameters.digits = ok ? digits : 6;
    const int period = parameter("period").value_or(QStringLiteral("30")).toInt(&ok);
    parameters.period = ok ? period : 30;
    return parameters;
}

QString TotpParameters::urlFromParameters(const TotpParameters& p) {
    return QStringLiteral("otpauth://totp/") + p.label + QStringLiteral("?secret=") + p.secret +
           QStringLiteral("&issuer=") + p.issuer + QStringLiteral("&algorithm=") + totpAlgorithmName(p.algorithm) +
           QStringLiteral("&digits=") + QString::number(p.digits) + QStringLiteral("&period=") +
           QString::number(p.period);
}

} // namespace strovane
