#pragma once

#include "services/general/generators/random_source.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

namespace strovane {

struct PasswordTemplateParameters;

// An ordered set of UTF-16 code units, each held once in the order of its first addition.
class PasswordCharSet {
public:
    void add(QStringView text);
    void add(QChar c);
    void remove(QStringView text);
    void clear();
    // Adds the characters of a placeholder letter; false (and nothing added) for any other text.
    bool addCharSet(QChar letter);
    void addDefaults();
    qsizetype size() const { return chars_.size(); }
    bool isEmpty() const { return chars_.isEmpty(); }
    QChar operator[](qsizetype i) const { return chars_[i]; }
    bool contains(QChar c) const { return members_.contains(c.unicode()); }

private:
    QList<QChar> chars_;
    QSet<char16_t> members_;
};

// Turns a pattern text (placeholders, [sets], 'quoted text', {n} counts, {date:…}, {utc:…} and
// {random:…} tokens) into a password; the empty text when none can be made.
class PatternPasswordGenerator {
public:
    explicit PatternPasswordGenerator(const PasswordTemplateParameters& options,
                                      RandomSource& random = RandomSource::secure());

    // `now` is the instant every date token uses (the current time when invalid).
    QString generate(const QString& pattern, QDateTime now = {}) const;

    // The pattern with repetition counts applied, as single characters. A count that would make
    // the expansion longer than maxExpandedLength adds copies only up to that length.
    static QList<QChar> expandPattern(const QString& pattern);
    static constexpr qsizetype maxExpandedLength = 65536;

    // The 95 characters U+00A1 to U+00FF.
    static const QString& highAnsi();

private:
    struct Run;
    bool shuffle_;
    bool noRepeat_;
    QString charactersToExclude_;
    bool excludeAmbiguous_;
    bool excludeLookAlike_;
    RandomSource& random_;

    void prepareCharSet(PasswordCharSet& set) const;
    std::optional<QString> resolveToken(const QString& token, const QDateTime& local, const QDateTime& utc,
                                        PasswordCharSet& used) const;
    std::optional<QString> resolveRandomToken(const QString& tokenBody, PasswordCharSet& used) const;
    static std::optional<QString> formatDate(const QString& format, const QDateTime& moment, bool utc);
};

} // namespace strovane
