#pragma once

#include <QCoro/QCoroTask>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <functional>
#include <optional>
#include <vector>

class QTextDocument;

namespace strovane {

enum class ScriptType { powershell };

// The colours of a highlighting theme (highlight.js's Atom One Dark and Atom One Light).
struct ScriptColorTheme {
    QColor text, background, comment, keyword, builtIn, string, number, variable, literal;
    static ScriptColorTheme atomOneDark();
    static ScriptColorTheme atomOneLight();
};

// Colours PowerShell: comments ("#" and "<# ... #>" across lines), strings (here-strings across
// lines), variables, keywords and operators, cmdlet names (Verb-Noun), numbers and $true/$false/$null.
class PowerShellHighlighter : public QSyntaxHighlighter {
public:
    PowerShellHighlighter(QTextDocument* document, bool dark);
    void setDark(bool dark);
    bool isDark() const { return dark_; }
    const ScriptColorTheme& theme() const { return theme_; }

protected:
    void highlightBlock(const QString& text) override;

private:
    QTextCharFormat format(const QColor& color, bool italic = false) const;

    bool dark_ = false;
    ScriptColorTheme theme_;
};

// PowerShell comments: "# " per line, "<#" and "#>" around a block.
namespace script_comments {
inline constexpr const char* kLine = "# ";
inline constexpr const char* kBlockStart = "<#";
inline constexpr const char* kBlockEnd = "#>";
// Adds "# " to the start of every line the cursor's selection touches, or removes it when all of
// them carry it. One undoable edit.
void toggleLineComment(QTextCursor cursor);
// Wraps the selection in "<#" and "#>", or unwraps it when it is wrapped. One undoable edit.
void toggleBlockComment(QTextCursor cursor);
} // namespace script_comments

// A code editor with a line-number gutter; Ctrl+/ toggles line comments, Ctrl+Shift+/ block ones.
class ScriptEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ScriptEditor(QWidget* parent = nullptr);
    int gutterWidth() const;
    QWidget* gutter() const { return gutter_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class ScriptGutter;
    void paintGutter(QPaintEvent* event);

    QWidget* gutter_ = nullptr;
};

// The form row in which a user writes a script: caption, load and save buttons, the editor. The
// script's document belongs to the caller, who reads it on saving the entry.
class WScriptFieldTile : public QWidget {
    Q_OBJECT

public:
    struct Config {
        QString label = QStringLiteral("lblScript");
        QTextDocument* document = nullptr; // the caller's; the tile makes its own when null
        int height = 200;
        ScriptType scriptType = ScriptType::powershell;
        // The platform's pickers; nothing when the user cancels. Default: the desktop's dialogs.
        std::function<QCoro::Task<std::optional<QString>>()> pickOpenPath;
        std::function<QCoro::Task<std::optional<QString>>()> pickSavePath;
    };

    static const QStringList& scriptExtensions();

    explicit WScriptFieldTile(Config config, QWidget* parent = nullptr);

    ScriptEditor* editor() const { return editor_; }
    PowerShellHighlighter* highlighter() const { return highlighter_; }
    QWidget* openButton() const { return open_; }
    QWidget* saveButton() const { return save_; }

    // The text of the file at `path`, or nothing when there is none or it cannot be read (logged).
    static std::optional<QString> readScript(const QString& path);
    // Writes `text` to `path` as UTF-8 (folders made as needed), replacing what was there.
    static bool writeScript(const QString& path, const QString& text);

    QCoro::Task<void> importFromFile();
    QCoro::Task<void> saveToFile();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void syncTheme();

    Config config_;
    ScriptEditor* editor_ = nullptr;
    PowerShellHighlighter* highlighter_ = nullptr;
    QWidget* open_ = nullptr;
    QWidget* save_ = nullptr;
};

} // namespace strovane
