// Checks the shipped bundles against the code: every key the code passes to Translate or
// TranslateRich as a literal must be in en_US.json, with exactly the placeholders the call fills.

#include "core/i18n/app_localizations.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace strovane {
namespace {

struct KeyUse {
    QString file;
    int line = 0;
    QString key;
    int values = -1; // number of replacement values or spans; -1 when the call does not show it
};

QSet<int> placeholdersOf(const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral("\\{(\\d+)\\}"));
    QSet<int> indices;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        indices.insert(it.next().captured(1).toInt());
    return indices;
}

// Splits the argument text of a call at its top-level commas.
QStringList topLevelArguments(const QString& source, qsizetype open, qsizetype* close) {
    QStringList args;
    QString current;
    int depth = 0;
    bool inString = false;
    for (qsizetype i = open + 1; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (inString) {
            current += c;
            if (c == QLatin1Char('\\') && i + 1 < source.size())
                current += source.at(++i);
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) {
            if (depth == 0) {
                args << current.trimmed();
                *close = i;
                return args;
            }
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            args << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    *close = source.size();
    return args;
}

int countBraceElements(const QString& list) {
    qsizetype open = list.indexOf(QLatin1Char('{'));
    qsizetype close = 0;
    const QStringList inner = topLevelArguments(list, open, &close);
    return inner.size() == 1 && inner.first().isEmpty() ? 0 : static_cast<int>(inner.size());
}

int valuesOfTranslateCall(const QStringList& args) {
    if (args.size() == 1)
        return 0;
    if (args.size() > 2)
        return static_cast<int>(args.size()) - 1;
    const QString arg = args.at(1);
    if (arg.startsWith(QLatin1Char('{'))) {
        // Options: count the replacement list when one is given.
        static const QRegularExpression values(QStringLiteral("\\.valuesToReplace\\s*=\\s*(\\{)"));
        const QRegularExpressionMatch m = values.match(arg);
        return m.hasMatch() ? countBraceElements(arg.mid(m.capturedStart(1))) : 0;
    }
    if (arg.startsWith(QLatin1String("QStringList")))
        return arg.contains(QLatin1Char('{')) ? countBraceElements(arg) : -1;
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    // A lone variable may be one text or a whole list: the call does not tell.
    return identifier.match(arg).hasMatch() ? -1 : 1;
}

QList<KeyUse> keyUsesInSources() {
    static const QRegularExpression call(
        QStringLiteral("\\b(Translate|TranslateRich)\\(\\s*(?:QStringLiteral\\(|QLatin1String\\(|u)?\"([^\"]+)\""));
    QList<KeyUse> uses;
    QDirIterator it(QStringLiteral(STROVANE_TEST_DATA_DIR "/../../src"),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        for (auto m = call.globalMatch(source); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            qsizetype close = 0;
            const qsizetype open = source.indexOf(QLatin1Char('('), match.capturedStart(1));
            const QStringList args = topLevelArguments(source, open, &close);
            KeyUse use;
            use.file = path;
            use.line = static_cast<int>(source.left(match.capturedStart()).count(QLatin1Char('\n'))) + 1;
            use.key = match.captured(2);
            if (match.captured(1) == QLatin1String("TranslateRich")) {
                bool ok = false;
                const int spans = args.size() > 1 ? args.at(1).toInt(&ok) : 0;
                use.values = ok ? spans : -1;
            } else {
                use.values = valuesOfTranslateCall(args);
            }
            uses.append(use);
        }
    }
    return uses;
}

QSet<int> range(int n) {
    QSet<int> indices;
    for (int i = 0; i < n; ++i)
        indices.insert(i);
    return indices;
}

TEST(BundleKeysTest, EveryKeyTheCodeUsesIsInTheEnglishBundleWithMatchingPlaceholders) {
    AppLocalizations::clearCache();
    const auto english = AppLocalizations::loadBundle(AppLocalizations::fallbackAssetPath());
    ASSERT_NE(english, nullptr);
    ASSERT_TRUE(QFile::exists(QStringLiteral(STROVANE_TEST_DATA_DIR "/../../src/core/i18n/translate.h")));
    for (const KeyUse& use : keyUsesInSources()) {
        const QString where = use.file + QLatin1Char(':') + QString::number(use.line);
        const auto text = english->constFind(use.key);
        if (text == english->constEnd()) {
            ADD_FAILURE() << "en_US.json lacks \"" << use.key.toStdString() << "\" used at " << where.toStdString();
            continue;
        }
        if (use.values >= 0) {
            EXPECT_EQ(placeholdersOf(*text), range(use.values))
                << "\"" << use.key.toStdString() << "\" at " << where.toStdString() << " fills " << use.values
                << " placeholder(s), the English text is \"" << text->toStdString() << "\"";
        }
    }
}

TEST(BundleKeysTest, EveryShippedBundleParsesAndKeepsTheEnglishPlaceholders) {
    AppLocalizations::clearCache();
    const auto english = AppLocalizations::loadBundle(AppLocalizations::fallbackAssetPath());
    ASSERT_NE(english, nullptr);
    EXPECT_GT(english->size(), 0);
    for (const Locale& locale : LocaleHelper::getLocales()) {
        const QString path = AppLocalizations::assetPathFor(locale);
        const auto bundle = AppLocalizations::loadBundle(path);
        ASSERT_NE(bundle, nullptr) << path.toStdString();
        for (auto it = bundle->constBegin(); it != bundle->constEnd(); ++it) {
            const auto englishText = english->constFind(it.key());
            ASSERT_NE(englishText, english->constEnd()) << path.toStdString() << ": " << it.key().toStdString();
            EXPECT_EQ(placeholdersOf(*it), placeholdersOf(*englishText))
                << path.toStdString() << ": " << it.key().toStdString();
        }
    }
}

} // namespace
} // namespace strovane
