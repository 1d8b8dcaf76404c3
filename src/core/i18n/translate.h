#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>

namespace strovane {

struct TranslateOptions {
    QStringList valuesToReplace = {};
    bool toLowerCase = false;
    // Lower-cases only while the current language is German; toLowerCase wins.
    bool lowerIfGerman = false;
    // Every line feed becomes a space.
    bool removeNewlines = false;
};

// The localised text of `key` in the current locale, else in US English, with "{0}", "{1}", ...
// replaced by the given values. A key that no bundle holds comes back as itself (still subject to
// the case and line-feed options); before the window has a localisation the key comes back
// unchanged, whatever the options.
QString Translate(const QString& key, const TranslateOptions& options);
QString Translate(const QString& key);
QString TranslateList(const QString& key, const QStringList& valuesToReplace);

// Translate(key, list): the list's elements replace {0}, {1}, ...
template <std::same_as<QStringList> List> QString Translate(const QString& key, const List& valuesToReplace) {
    return TranslateList(key, valuesToReplace);
}

// Translate(key, a, b): the values replace {0} and {1}.
template <class... Values>
requires(sizeof...(Values) >= 1 && (std::convertible_to<const Values&, QString> && ...)) QString
    Translate(const QString& key, const Values&... values) {
    return TranslateList(key, QStringList{QString(values)...});
}

// A piece of a rich text: either plain text or the place of inline span number spanIndex.
struct TranslatedPiece {
    QString text;
    int spanIndex = -1;

    bool isSpan() const { return spanIndex >= 0; }
    friend bool operator==(const TranslatedPiece&, const TranslatedPiece&) = default;
};

// The text of `key` cut at its placeholders "{N}": a placeholder with N < spanCount becomes the
// span N, any other stays plain text. Empty text pieces are left out; without spans the whole text
// is one piece. The widget layer turns the pieces into styled spans.
QList<TranslatedPiece> TranslateRich(const QString& key, int spanCount);

} // namespace strovane
