#include "core/i18n/translate.h"

#include "core/i18n/app_localizations.h"

#include <QRegularExpression>

namespace strovane {

QString Translate(const QString& key, const TranslateOptions& options) {
    if (key.isNull())
        return QString();
    const std::shared_ptr<const AppLocalizations> localizations = AppLocalizations::current();
    if (!localizations)
        return key;
    QString text = localizations->translate(key, options.valuesToReplace);
    if (options.toLowerCase || (options.lowerIfGerman && localizations->locale().languageCode == QLatin1String("de")))
        text = text.toLower();
    if (options.removeNewlines)
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString Translate(const QString& key) {
    return Translate(key, TranslateOptions{});
}

QString TranslateList(const QString& key, const QStringList& valuesToReplace) {
    TranslateOptions options;
    options.valuesToReplace = valuesToReplace;
    return Translate(key, options);
}

QList<TranslatedPiece> TranslateRich(const QString& key, int spanCount) {
    const std::shared_ptr<const AppLocalizations> localizations = AppLocalizations::current();
    const QString text = localizations ? localizations->translate(key) : key;
    if (spanCount <= 0)
        return {TranslatedPiece{text}};

    static const QRegularExpression placeholder(QStringLiteral("\\{(\\d+)\\}"));
    QList<TranslatedPiece> pieces;
    QString plain;
    auto flush = [&] {
        if (!plain.isEmpty())
            pieces.append(TranslatedPiece{plain});
        plain.clear();
    };
    qsizetype last = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        plain += QStringView(text).mid(last, match.capturedStart() - last);
        bool ok = false;
        const qlonglong index = match.captured(1).toLongLong(&ok);
        if (ok && index < spanCount) {
            flush();
            pieces.append(TranslatedPiece{QString(), static_cast<int>(index)});
        } else {
            // Kept as a piece of its own, the way the placeholder would have been a span.
            flush();
            pieces.append(TranslatedPiece{match.captured()});
        }
        last = match.capturedEnd();
    }
    plain += QStringView(text).mid(last);
    flush();
    return pieces;
}

} // namespace strovane
