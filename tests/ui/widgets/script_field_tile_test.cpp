#include "support/wait.h"
#include "ui/widgets/w_script_field_tile.h"
#include "widget_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

namespace strovane {
namespace {

QColor colorAt(QTextDocument& doc, int line, int column) {
    const QTextBlock block = doc.findBlockByNumber(line);
    for (const QTextLayout::FormatRange& r : block.layout()->formats())
        if (column >= r.start && column < r.start + r.length)
            return r.format.foreground().color();
    return {};
}

TEST(PowerShellHighlighting, ColoursByKindInBothThemes) {
    QTextDocument doc(QStringLiteral("if ($x -eq \"a # b\") { Get-Item 42 } # note\n<# one\ntwo #> $true"));
    PowerShellHighlighter h(&doc, false);
    for (const bool dark : {false, true}) {
        h.setDark(dark);
        h.rehighlight();
        const ScriptColorTheme t = dark ? ScriptColorTheme::atomOneDark() : ScriptColorTheme::atomOneLight();
        EXPECT_EQ(colorAt(doc, 0, 0), t.keyword);  // if
        EXPECT_EQ(colorAt(doc, 0, 4), t.variable); // $x
        EXPECT_EQ(colorAt(doc, 0, 7), t.keyword);  // -eq
        EXPECT_EQ(colorAt(doc, 0, 14), t.string);  // the # inside the string is no comment
        EXPECT_EQ(colorAt(doc, 0, 23), t.builtIn); // Get-Item
        EXPECT_EQ(colorAt(doc, 0, 32), t.number);  // 42
        EXPECT_EQ(colorAt(doc, 0, 40), t.comment); // # note
        EXPECT_EQ(colorAt(doc, 2, 0), t.comment);  // inside the block comment on the next line
        EXPECT_EQ(colorAt(doc, 2, 7), t.literal);  // $true after the block closed
    }
    EXPECT_EQ(ScriptColorTheme::atomOneDark().background, QColor(0x282C34));
    EXPECT_EQ(ScriptColorTheme::atomOneLight().text, QColor(0x383A42));
}

TEST(ScriptComments, LineAndBlockCommentsToggle) {
    QTextDocument doc(QStringLiteral("a\nb\nc"));
    QTextCursor cursor(&doc);
    cursor.setPosition(0);
    cursor.setPosition(3, QTextCursor::KeepAnchor); // a and b
    script_comments::toggleLineComment(cursor);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("# a\n# b\nc"));
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    script_comments::toggleLineComment(cursor);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("a\nb\nc"));
    QTextCursor block(&doc);
    block.setPosition(2);
    block.setPosition(3, QTextCursor::KeepAnchor);
    script_comments::toggleBlockComment(block);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("a\n<#b#>\nc"));
    doc.undo();
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("a\nb\nc"));
}

QCoro::Task<std::optional<QString>> ready(std::optional<QString> path) {
    co_return path;
}

class ScriptTileTest : public test::ThemedWindowTest {
protected:
    QTemporaryDir dir;
    std::optional<QString> nextPath;
    WScriptFieldTile* make(QTextDocument* doc) {
        WScriptFieldTile::Config cfg;
        cfg.document = doc;
        cfg.pickOpenPath = [this] {
            return ready(nextPath);
        };
        cfg.pickSavePath = [this] {
            return ready(nextPath);
        };
        auto* tile = new WScriptFieldTile(cfg, window.get());
        tile->resize(500, 260);
        tile->show();
        return tile;
    }
};

TEST_F(ScriptTileTest, LoadReplacesTheWholeScriptUndoablyAndSaveReplacesTheFile) {
    QTextDocument doc(QStringLiteral("old line one\nold line two"));
    auto* tile = make(&doc);
    const QString path = dir.filePath(QStringLiteral("sub/connect.ps1"));
    nextPath = std::nullopt;
    test::wait(tile->importFromFile());
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("old line one\nold line two"));
    nextPath = dir.filePath(QStringLiteral("missing.ps1"));
    test::wait(tile->importFromFile());
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("old line one\nold line two"));

    nextPath = path;
    test::wait(tile->saveToFile());
    ASSERT_TRUE(QFile::exists(path));
    ASSERT_TRUE(WScriptFieldTile::writeScript(path, QStringLiteral("Write-Host 'über'")));
    test::wait(tile->importFromFile());
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Write-Host 'über'"));
    doc.undo();
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("old line one\nold line two"));
    doc.redo();
    // Saving a shorter script over the file leaves nothing of the longer one.
    tile->editor()->setPlainText(QStringLiteral("x"));
    test::wait(tile->saveToFile());
    EXPECT_EQ(WScriptFieldTile::readScript(path), QStringLiteral("x"));
    delete tile;
}

TEST_F(ScriptTileTest, ColoursFollowTheThemeAndCtrlSlashComments) {
    QTextDocument doc(QStringLiteral("Get-Item"));
    auto* tile = make(&doc);
    EXPECT_FALSE(tile->highlighter()->isDark());
    setDark();
    QApplication::processEvents();
    EXPECT_TRUE(tile->highlighter()->isDark());
    tile->editor()->setFocus();
    QTest::keyClick(tile->editor(), Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("# Get-Item"));
    // The caller's document may go first: the editor keeps working on a document of its own.
    {
        QTextDocument shortLived(QStringLiteral("a"));
        WScriptFieldTile::Config cfg;
        cfg.document = &shortLived;
        auto* other = new WScriptFieldTile(cfg, window.get());
        other->show();
        other->editor()->setFocus();
        QApplication::processEvents();
    }
    tile->editor()->setFocus();
    QApplication::processEvents();
    delete tile;
}

} // namespace
} // namespace strovane
