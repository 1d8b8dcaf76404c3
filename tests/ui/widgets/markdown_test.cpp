#include "ui/widgets/w_markdown.h"
#include "widget_fixture.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace strovane {
namespace {

const MarkdownStyle kStyle{QColor(0x10, 0x10, 0x10),
                           QColor(0x73, 0x73, 0x73),
                           QColor(0, 0x68, 0xC3),
                           QColor(0xEC, 0xEC, 0xEC),
                           QColor(0xD9, 0xD9, 0xD9),
                           QColor(0x9D, 0xDA, 0xFB),
                           14};

struct TextRun {
    QString text;
    bool struck;
    QColor color;
    bool bold;
    QString anchor;
    QString family;
};

// The rendered document's text runs, as a reader would see them.
QList<TextRun> runs(const QString& markdown) {
    QTextDocument doc;
    doc.setHtml(markdownToHtml(markdown, kStyle));
    QList<TextRun> out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat fmt = f.charFormat();
            out.push_back({f.text(), fmt.fontStrikeOut(), fmt.foreground().color(), fmt.fontWeight() >= 600,
                           fmt.anchorHref(), fmt.fontFamilies().toStringList().value(0)});
        }
    }
    return out;
}

QString plain(const QString& markdown) {
    QTextDocument doc;
    doc.setHtml(markdownToHtml(markdown, kStyle));
    return doc.toPlainText();
}

QStringList struck(const QString& markdown) {
    QStringList out;
    for (const TextRun& r : runs(markdown))
        if (r.struck)
            out << r.text;
    return out;
}

TEST(MarkdownStrike, TildesAndElements) {
    struct Case {
        const char* markdown;
        QStringList struck;
        const char* plain;
    };
    const Case cases[] = {
        {"a ~~word~~ b", {"word"}, "a word b"},
        {"a ~~  word  ~~ b", {"word"}, "a word b"},
        {"x~~y~~z", {"y"}, "xyz"},
        {"a ~~~~ b", {}, "a ~~~~ b"},
        {"<DEL>gone</DEL> and <s>old</s>", {"gone", "old"}, "gone and old"},
        {"<strike class=\"x\">was</strike>", {"was"}, "was"},
        {"~~two\nlines~~", {"two lines"}, "two lines"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.markdown);
        EXPECT_EQ(struck(QString::fromUtf8(k.markdown)), k.struck);
        EXPECT_EQ(plain(QString::fromUtf8(k.markdown)), QString::fromUtf8(k.plain));
    }
    // Tildes dim the text; the elements keep the surrounding colour; bold nests inside.
    for (const TextRun& r : runs(QStringLiteral("~~**bold**~~"))) {
        if (r.text == QLatin1String("bold")) {
            EXPECT_TRUE(r.struck);
            EXPECT_TRUE(r.bold);
            EXPECT_EQ(r.color, kStyle.secondary);
        }
    }
    for (const TextRun& r : runs(QStringLiteral("<del>gone</del>"))) {
        if (r.struck) {
            EXPECT_EQ(r.color, kStyle.text);
        }
    }
}

TEST(MarkdownSafety, RawHtmlIsTextAndOnlySafeLinksAreLinks) {
    EXPECT_EQ(plain(QStringLiteral("<script>alert(1)</script> <b>x</b>")),
              QStringLiteral("<script>alert(1)</script> <b>x</b>"));
    EXPECT_EQ(plain(QStringLiteral("<img src=\"http://tracker.example/p.png\">")),
              QStringLiteral("<img src=\"http://tracker.example/p.png\">"));
    QStringList anchors;
    for (const TextRun& r :
         runs(QStringLiteral("[a](javascript:alert(1)) [b](file:///etc/passwd) [c](https://example.org) "
                             "![pic](https://example.org/x.png)"))) {
        if (!r.anchor.isEmpty())
            anchors << r.anchor;
    }
    EXPECT_EQ(anchors, QStringList{"https://example.org"});
    EXPECT_TRUE(plain(QStringLiteral("![pic](https://example.org/x.png)")).contains(QStringLiteral("[pic]")));
    // Our own private markers in the source open nothing.
    EXPECT_TRUE(struck(QString(QChar(0xE000)) + QStringLiteral("text") + QChar(0xE001)).isEmpty());
    EXPECT_FALSE(isOpenableLink(QUrl(QStringLiteral("javascript:x"))));
    EXPECT_TRUE(isOpenableLink(QUrl(QStringLiteral("mailto:a@b.c"))));
}

TEST(MarkdownBlocks, CodeMathHeadingsAndTasks) {
    bool mono = false;
    for (const TextRun& r : runs(QStringLiteral("```\nlet x = 1;\n```")))
        mono = mono || (r.text.contains(QLatin1String("let x")) && r.family == QLatin1String("monospace"));
    EXPECT_TRUE(mono);
    EXPECT_TRUE(plain(QStringLiteral("$e^{i\\pi}$")).contains(QStringLiteral("e^{i\\pi}")));
    EXPECT_TRUE(plain(QStringLiteral("- [x] done\n- [ ] open")).contains(QString(QChar(0x2611)) + " done"));
    bool headingBold = false;
    for (const TextRun& r : runs(QStringLiteral("# Title")))
        headingBold = headingBold || (r.text == QLatin1String("Title") && r.bold);
    EXPECT_TRUE(headingBold);
}

class MarkdownViewTest : public test::ThemedWindowTest {};

TEST_F(MarkdownViewTest, LinksOpenThroughTheOpenerAfterTheirSchemeIsChecked) {
    QList<QUrl> opened;
    auto* view = new WMarkdown({QStringLiteral("[site](https://example.org)"), false,
                                [&](const QUrl& url) {
                                    opened << url;
                                }},
                               window.get());
    view->resize(400, 200);
    view->show();
    emit view->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
    emit view->anchorClicked(QUrl(QStringLiteral("https://example.org")));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org"))});
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("site")));
}

} // namespace
} // namespace strovane
