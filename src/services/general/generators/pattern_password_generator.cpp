#include "services/general/generators/pattern_password_generator.h"

#include "services/general/dates/icu_date_format.h"
#include "services/general/generators/password_template_parameters.h"

#include <algorithm>

namespace strovane {

namespace {

const QString kLower = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
const QString kUpper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString kDigits = QStringLiteral("0123456789");
const QString kConsonants = QStringLiteral("bcdfghjklmnpqrstvwxyz");
const QString kUpperConsonants = QStringLiteral("BCDFGHJKLMNPQRSTVWXYZ");
const QString kSpecials = QStringLiteral("!\"#$%&'()*+,-./:;<=>?[\\]^_{|}~");

bool isPlaceholder(QChar c) {
    return QStringView(u"aAUcCzdhHlLupbsSvVZx").contains(c);
}

// Decimal with an optional sign, or hexadecimal after 0x; absent when the text is no integer that
// 64 bits hold.
std::optional<qint64> parseCount(QString text) {
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    QString digits = text;
    if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        negative = digits.startsWith(u'-');
        digits = digits.mid(1);
    }
    bool ok = false;
    qint64 value = 0;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString hex = digits.mid(2);
        if (hex.isEmpty() || !std::all_of(hex.begin(), hex.end(), [](QChar c) { return isxdigit(c.toLatin1()); }))
            return std::nullopt;
        value = hex.toLongLong(&ok, 16);
    } else {
        if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
            return std::nullopt;
        value = digits.toLongLong(&ok, 10);
    }
    if (!ok)
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace

void PasswordCharSet::add(QChar c) {
    if (!members_.contains(c.unicode())) {
        members_.insert(c.unicode());
        chars_.append(c);
    }
}

void PasswordCharSet::add(QStringView text) {
    for (const QChar c : text)
        add(c);
}

void PasswordCharSet::remove(QStringView text) {
    for (const QChar c : text) {
        if (members_.remove(c.unicode()))
            chars_.removeOne(c);
    }
}

void PasswordCharSet::clear() {
    chars_.clear();
    members_.clear();
}

void PasswordCharSet::addDefaults() {
    add(kLower);
    add(kUpper);
    add(kDigits);
}

bool PasswordCharSet::addCharSet(QChar letter) {
    switch (letter.unicode()) {
    case 'a':
        add(kLower), add(kDigits);
        break;
    case 'A':
        add(kLower), add(kUpper), add(kDigits);
        break;
    case 'U':
        add(kUpper), add(kDigits);
        break;
    case 'c':
        add(kConsonants);
        break;
    case 'C':
        add(kConsonants), add(kUpperConsonants);
        break;
    case 'z':
        add(kUpperConsonants);
        break;
    case 'd':
        add(kDigits);
        break;
    case 'h':
        add(u"0123456789abcdef");
        break;
    case 'H':
        add(u"0123456789ABCDEF");
        break;
    case 'l':
        add(kLower);
        break;
    case 'L':
        add(kLower), add(kUpper);
        break;
    case 'u':
        add(kUpper);
        break;
    case 'p':
        add(u",.;:");
        break;
    case 'b':
        add(u"[]{}()<>");
        break;
    case 's':
        add(kSpecials);
        break;
    case 'S':
        add(kUpper), add(kLower), add(kDigits), add(kSpecials);
        break;
    case 'v':
        add(u"aeiou");
        break;
    case 'V':
        add(u"aeiou"), add(u"AEIOU");
        break;
    case 'Z':
        add(u"AEIOU");
        break;
    case 'x':
        add(PatternPasswordGenerator::highAnsi());
        break;
    default:
        return false;
    }
    return true;
}

const QString& PatternPasswordGenerator::highAnsi() {
    static const QString text = [] {
        QString s;
        for (char16_t c = 161; c <= 255; ++c)
            s.append(QChar(c));
        return s;
    }();
    return text;
}

PatternPasswordGenerator::PatternPasswordGenerator(const PasswordTemplateParameters& o, RandomSource& random)
    : shuffle_(o.patternShuffleCharacters), noRepeat_(o.noRepeatingCharacters),
      charactersToExclude_(o.charactersToExclude), excludeAmbiguous_(o.excludeAmbiguousCharacters),
      excludeLookAlike_(o.excludeLookAlike), random_(random) {}

QList<QChar> PatternPasswordGenerator::expandPattern(const QString& p) {
    QList<QChar> out;
    const qsizetype n = p.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = p[i];
        if (c == u'\\') {
            out.append(c);
            if (i + 1 < n)
                out.append(p[i + 1]);
            i += 2;
        } else if (c == u'\'') {
            out.append(c);
            ++i;
            while (i < n) {
                const QChar q = p[i++];
                out.append(q);
                if (q == u'\'') {
                    if (i < n && p[i] == u'\'') {
                        out.append(p[i++]);
                        continue;
                    }
                    break;
                }
            }
        } else if (c == u'{' && i + 1 < n && p[i + 1] == u'{') {
            out.append(c);
            out.append(c);
            i += 2;
        } else if (c == u'{' && p.indexOf(u'}', i + 1) >= 0) {
            const qsizetype close = p.indexOf(u'}', i + 1);
            const std::optional<qint64> count = parseCount(p.mid(i + 1, close - i - 1));
            if (!count) {
                for (qsizetype k = i; k <= close; ++k)
                    out.append(p[k]);
            } else if (!out.isEmpty()) {
                if (*count == 0) {
                    out.removeLast();
                } else if (*count > 1) {
                    const QChar last = out.last();
                    const qint64 room = maxExpandedLength - out.size();
                    for (qint64 k = 0; k < std::min<qint64>(*count - 1, room); ++k)
                        out.append(last);
                }
            }
            i = close + 1;
        } else {
            out.append(c);
            ++i;
        }
    }
    return out;
}

void PatternPasswordGenerator::prepareCharSet(PasswordCharSet& set) const {
    set.remove(u"\t\r\n");
    if (excludeAmbiguous_) {
        set.remove(u"O0l1I|");
        set.remove(u",.;:");
    }
    if (excludeLookAlike_)
        set.remove(u"O0l1I|");
    if (!charactersToExclude_.isEmpty())
        set.remove(charactersToExclude_);
}

std::optional<QString> PatternPasswordGenerator::formatDate(const QString& format, const QDateTime& moment, bool utc) {
    if (format.isEmpty() || format.contains(u'%'))
        return std::nullopt;
    const QString locale = QStringLiteral("en_US");
    QString pattern = format;
    if (IcuDateFormat::isStandardSkeleton(format)) {
        const auto skeleton = IcuDateFormat::patternForSkeleton(format, locale);
        if (!skeleton)
            return std::nullopt;
        pattern = *skeleton;
    }
    return IcuDateFormat::format(moment, pattern, locale, utc);
}

std::optional<QString> PatternPasswordGenerator::resolveRandomToken(const QString& tokenBody,
                                                                    PasswordCharSet& used) const {
    const qsizetype colon = tokenBody.indexOf(u':');
    const QString countText = colon < 0 ? tokenBody : tokenBody.left(colon);
    if (countText.isEmpty() ||
        !std::all_of(countText.begin(), countText.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    // More digits than any integer holds still ask for the most a token gives.
    bool ok = false;
    const qulonglong parsed = countText.toULongLong(&ok);
    const qsizetype count = ok ? static_cast<qsizetype>(std::min<qulonglong>(parsed, 256)) : 256;
    if (count == 0)
        return QString();
    PasswordCharSet set;
    const QString chars = colon < 0 ? QString() : tokenBody.mid(colon + 1);
    if (chars.isEmpty()) {
        set.addDefaults();
    } else {
        for (const QChar c : chars) {
            if (!set.addCharSet(c))
                set.add(c);
        }
    }
    prepareCharSet(set);
    if (set.isEmpty())
        return QString();
    QString out;
    for (qsizetype k = 0; k < count; ++k) {
        const QChar c = set[random_.uniform(static_cast<std::uint32_t>(set.size()))];
        out.append(c);
        used.add(c);
    }
    return out;
}

std::optional<QString> PatternPasswordGenerator::resolveToken(const QString& token, const QDateTime& local,
                                                              const QDateTime& utc, PasswordCharSet& used) const {
    const QString lower = token.toLower();
    if (lower.startsWith(QLatin1String("date:")))
        return formatDate(token.mid(5), local, false);
    if (lower.startsWith(QLatin1String("utc:")))
        return formatDate(token.mid(4), utc, true);
    if (lower.startsWith(QLatin1String("random:")))
        return resolveRandomToken(token.mid(7), used);
    return std::nullopt;
}

QString PatternPasswordGenerator::generate(const QString& pattern, QDateTime now) const {
    if (pattern.isEmpty())
        return {};
    if (!now.isValid())
        now = QDateTime::currentDateTimeUtc();
    const QDateTime local = now.toLocalTime();
    const QDateTime utc = now.toUTC();

    const QList<QChar> expanded = expandPattern(pattern);
    if (expanded.isEmpty())
        return {};

    PasswordCharSet current, bracket, used;
    QList<QChar> pieces;
    bool inBrackets = false;
    bool literal = false;
    qsizetype pos = 0;
    const qsizetype n = expanded.size();
    auto read = [&]() -> std::optional<QChar> {
        if (pos >= n)
            return std::nullopt;
        return expanded[pos++];
    };
    auto peek = [&]() -> std::optional<QChar> {
        if (pos >= n)
            return std::nullopt;
        return expanded[pos];
    };
    auto output = [&](QChar c) {
        pieces.append(c);
        used.add(c);
    };
    auto outputText = [&](const QString& text) {
        for (const QChar c : text)
            output(c);
    };
    // Picks one character of the current set; false when nothing is left to pick from.
    auto pick = [&]() {
        prepareCharSet(current);
        if (noRepeat_) {
            for (qsizetype k = current.size() - 1; k >= 0; --k) {
                if (used.contains(current[k]))
                    current.remove(QString(current[k]));
            }
        }
        if (current.isEmpty())
            return false;
        output(current[random_.uniform(static_cast<std::uint32_t>(current.size()))]);
        return true;
    };

    while (const std::optional<QChar> next = read()) {
        const QChar c = *next;
        current.clear();
        if (c == u'\\') {
            const std::optional<QChar> escaped = read();
            if (!escaped) {
                output(u'\\');
                break;
            }
            if (inBrackets)
                bracket.add(*escaped);
            else
                output(*escaped);
        } else if (c == u'[') {
            bracket.clear();
            inBrackets = true;
        } else if (c == u']') {
            current = bracket;
            inBrackets = false;
            if (!pick())
                return {};
        } else if (inBrackets) {
            if (!bracket.addCharSet(c))
                bracket.add(c);
        } else if (c == u'\'') {
            // Quoted literal: up to the next lone quote; a doubled quote stands for one.
            while (const std::optional<QChar> q = read()) {
                if (*q == u'\'') {
                    if (peek() == QChar(u'\'')) {
                        read();
                        output(u'\'');
                        continue;
                    }
                    break;
                }
                output(*q);
            }
            literal = true;
        } else if (c == u'{') {
            if (peek() == QChar(u'{')) {
                read();
                output(u'{');
            } else {
                QString token;
                bool closed = false;
                while (const std::optional<QChar> t = read()) {
                    if (*t == u'}') {
                        closed = true;
                        break;
                    }
                    token.append(*t);
                }
                if (!closed) {
                    outputText(QStringLiteral("{") + token);
                } else if (const std::optional<QString> resolved = resolveToken(token, local, utc, used)) {
                    outputText(*resolved);
                } else {
                    outputText(QStringLiteral("{") + token + QStringLiteral("}"));
                }
                literal = true;
            }
        } else if (c == u'}') {
            if (peek() == QChar(u'}'))
                read();
            output(u'}');
        } else if (isPlaceholder(c)) {
            current.addCharSet(c);
            if (!pick())
                return {};
        } else {
            output(c);
        }
    }

    if (pieces.isEmpty())
        return {};
    if (shuffle_ && !literal) {
        for (qsizetype i = pieces.size() - 1; i > 0; --i)
            std::swap(pieces[i], pieces[random_.uniform(static_cast<std::uint32_t>(i + 1))]);
    }
    return QString(pieces.constData(), pieces.size());
}

} // namespace strovane
