#include "ui/widgets/w_script_field_tile.h"

#include "core/i18n/translate.h"
#include "core/log/log_helper.h"
#include "ui/helpers/flushbar_helper.h"
#include "ui/theme/theme_scope.h"
#include "ui/widgets/w_icon_button.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace strovane {

ScriptColorTheme ScriptColorTheme::atomOneDark() {
    return {QColor(0xABB2BF), QColor(0x282C34), QColor(0x5C6370), QColor(0xC678DD), QColor(0xE6C07B),
            QColor(0x98C379), QColor(0xD19A66), QColor(0xD19A66), QColor(0x56B6C2)};
}

ScriptColorTheme ScriptColorTheme::atomOneLight() {
    return {QColor(0x383A42), QColor(0xFAFAFA), QColor(0xA0A1A7), QColor(0xA626A4), QColor(0xC18401),
            QColor(0x50A14F), QColor(0x986801), QColor(0x986801), QColor(0x0184BB)};
}

namespace {

enum BlockState { kNormal = 0, kInBlockComment = 1, kInHereDouble = 2, kInHereSingle = 3 };

const QRegularExpression& keywordPattern() {
    static const QRegularExpression re(
        QStringLiteral("\\b(?:if|else|elseif|function|filter|param|foreach|for|while|do|until|switch|return|try|catch|"
                       "finally|throw|begin|process|end|break|continue|trap|in|exit|data|dynamicparam|class|enum|"
                       "using|workflow|parallel|sequence|inlinescript|configuration|hidden|static)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& operatorPattern() {
    static const QRegularExpression re(
        QStringLiteral("(?<![\\w$])-(?:c|i)?(?:eq|ne|gt|ge|lt|le|like|notlike|match|notmatch|contains|notcontains|in|"
                       "notin|replace|split|join|is|isnot|as|and|or|xor|not|band|bor|bxor|bnot|shl|shr|f)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

PowerShellHighlighter::PowerShellHighlighter(QTextDocument* document, bool dark)
    : QSyntaxHighlighter(document), dark_(dark),
      theme_(dark ? ScriptColorTheme::atomOneDark() : ScriptColorTheme::atomOneLight()) {}

void PowerShellHighlighter::setDark(bool dark) {
    if (dark == dark_)
        return;
    dark_ = dark;
    theme_ = dark ? ScriptColorTheme::atomOneDark() : ScriptColorTheme::atomOneLight();
    rehighlight();
}

QTextCharFormat PowerShellHighlighter::format(const QColor& color, bool italic) const {
    QTextCharFormat f;
    f.setForeground(color);
    f.setFontItalic(italic);
    return f;
}

void PowerShellHighlighter::highlightBlock(const QString& text) {
    const int n = static_cast<int>(text.size());
    std::vector<bool> taken(static_cast<size_t>(n), false);
    auto mark = [&](int from, int length, const QTextCharFormat& f) {
        setFormat(from, length, f);
        for (int i = from; i < from + length && i < n; ++i)
            taken[static_cast<size_t>(i)] = true;
    };
    setCurrentBlockState(kNormal);
    int i = 0;
    // Carried over from the line before: a block comment or a here-string still open.
    const int previous = previousBlockState();
    if (previous == kInBlockComment || previous == kInHereDouble || previous == kInHereSingle) {
        const QString close = previous == kInBlockComment ? QStringLiteral("#>")
                              : previous == kInHereDouble ? QStringLiteral("\"@")
                                                          : QStringLiteral("'@");
        const int end = static_cast<int>(text.indexOf(close));
        const QTextCharFormat f = previous == kInBlockComment ? format(theme_.comment, true) : format(theme_.string);
        if (end < 0) {
            mark(0, n, f);
            setCurrentBlockState(previous);
            return;
        }
        mark(0, end + 2, f);
        i = end + 2;
    }
    // Comments and strings first, left to right, so that a "#" inside a string is no comment.
    while (i < n) {
        const QChar ch = text[i];
        if (text.mid(i, 2) == QLatin1String("<#")) {
            const int end = static_cast<int>(text.indexOf(QLatin1String("#>"), i + 2));
            if (end < 0) {
                mark(i, n - i, format(theme_.comment, true));
                setCurrentBlockState(kInBlockComment);
                break;
            }
            mark(i, end + 2 - i, format(theme_.comment, true));
            i = end + 2;
        } else if (ch == QLatin1Char('#')) {
            mark(i, n - i, format(theme_.comment, true));
            break;
        } else if (text.mid(i, 2) == QLatin1String("@\"") || text.mid(i, 2) == QLatin1String("@'")) {
            // A here-string runs to a line that starts with its closing quote and "@".
            mark(i, n - i, format(theme_.string));
            setCurrentBlockState(ch == QLatin1Char('@') && text[i + 1] == QLatin1Char('"') ? kInHereDouble
                                                                                           : kInHereSingle);
            break;
        } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            int end = i + 1;
            while (end < n && text[end] != ch) {
                if (ch == QLatin1Char('"') && text[end] == QLatin1Char('`'))
                    ++end; // the backtick escapes the next character
                ++end;
            }
            mark(i, std::min(n, end + 1) - i, format(theme_.string));
            i = end + 1;
        } else {
            ++i;
        }
    }
    auto apply = [&](const QRegularExpression& re, const QTextCharFormat& f) {
        auto it = re.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            const int from = static_cast<int>(m.capturedStart());
            if (from < n && !taken[static_cast<size_t>(from)])
                mark(from, static_cast<int>(m.capturedLength()), f);
        }
    };
    static const QRegularExpression literal(QStringLiteral("\\$(?:true|false|null)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression variable(QStringLiteral("\\$(?:\\{[^}]*\\}|[\\w:?^$]+)"));
    static const QRegularExpression cmdlet(QStringLiteral("\\b[A-Z][a-zA-Z]+-[A-Z][a-zA-Z0-9]+\\b"));
    static const QRegularExpression number(
        QStringLiteral("\\b(?:0x[0-9a-fA-F]+|\\d+(?:\\.\\d+)?)(?:kb|mb|gb|tb|pb)?\\b"),
        QRegularExpression::CaseInsensitiveOption);
    apply(literal, format(theme_.literal));
    apply(variable, format(theme_.variable));
    apply(cmdlet, format(theme_.builtIn));
    apply(operatorPattern(), format(theme_.keyword));
    apply(keywordPattern(), format(theme_.keyword));
    apply(number, format(theme_.number));
}

namespace script_comments {

void toggleLineComment(QTextCursor cursor) {
    QTextDocument* doc = cursor.document();
    const QTextBlock first = doc->findBlock(cursor.selectionStart());
    QTextBlock last = doc->findBlock(cursor.selectionEnd());
    // A selection ending at the very start of a line does not take that line.
    if (cursor.hasSelection() && last != first && cursor.selectionEnd() == last.position())
        last = last.previous();
    const QString prefix = QString::fromLatin1(kLine);
    bool allCommented = true;
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        if (!b.text().startsWith(prefix))
            allCommented = false;
        if (b == last)
            break;
    }
    QTextCursor edit(doc);
    edit.beginEditBlock();
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        edit.setPosition(b.position());
        if (allCommented) {
            edit.setPosition(b.position() + static_cast<int>(prefix.size()), QTextCursor::KeepAnchor);
            edit.removeSelectedText();
        } else {
            edit.insertText(prefix);
        }
        if (b == last)
            break;
    }
    edit.endEditBlock();
}

void toggleBlockComment(QTextCursor cursor) {
    const QString start = QString::fromLatin1(kBlockStart);
    const QString end = QString::fromLatin1(kBlockEnd);
    const QString selected = cursor.selection().toPlainText();
    cursor.beginEditBlock();
    if (selected.startsWith(start) && selected.endsWith(end) && selected.size() >= start.size() + end.size())
        cursor.insertText(selected.mid(start.size(), selected.size() - start.size() - end.size()));
    else
        cursor.insertText(start + selected + end);
    cursor.endEditBlock();
}

} // namespace script_comments

class ScriptGutter : public QWidget {
public:
    explicit ScriptGutter(ScriptEditor* editor) : QWidget(editor), editor_(editor) {
        setObjectName(QStringLiteral("script_gutter"));
    }

protected:
    void paintEvent(QPaintEvent* event) override { editor_->paintGutter(event); }

private:
    ScriptEditor* editor_;
};

ScriptEditor::ScriptEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("script_editor"));
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(14);
    setFont(mono);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabStopDistance(QFontMetricsF(mono).horizontalAdvance(QLatin1Char(' ')) * 4);
    gutter_ = new ScriptGutter(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { setViewportMargins(gutterWidth(), 0, 0, 0); });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy)
            gutter_->scroll(0, dy);
        else
            gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    });
    setViewportMargins(gutterWidth(), 0, 0, 0);
}

int ScriptEditor::gutterWidth() const {
    const int digits = static_cast<int>(QString::number(std::max(1, blockCount())).size());
    // 8 on the left, the numbers, 8 after them, then the 1-pixel rule.
    return 8 + QFontMetrics(font()).horizontalAdvance(QLatin1Char('9')) * std::max(2, digits) + 8 + 1;
}

void ScriptEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect cr = contentsRect();
    gutter_->setGeometry(QRect(cr.left(), cr.top(), gutterWidth(), cr.height()));
}

void ScriptEditor::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
}

void ScriptEditor::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && (event->key() == Qt::Key_Slash || event->key() == Qt::Key_Question)) {
        if (event->modifiers() & Qt::ShiftModifier || event->key() == Qt::Key_Question)
            script_comments::toggleBlockComment(textCursor());
        else
            script_comments::toggleLineComment(textCursor());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ScriptEditor::paintGutter(QPaintEvent* event) {
    const WSemanticColors& c = appTheme(this).colors;
    QPainter p(gutter_);
    p.fillRect(event->rect(), c.overlayHover);
    p.fillRect(QRect(gutter_->width() - 1, 0, 1, gutter_->height()), c.borderSubtle);
    p.setFont(font());
    p.setPen(c.textSecondary);
    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top())
            p.drawText(0, top, gutter_->width() - 1 - 8, fontMetrics().height(), Qt::AlignRight,
                       QString::number(number + 1));
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
        ++number;
    }
}

const QStringList& WScriptFieldTile::scriptExtensions() {
    static const QStringList ext{QStringLiteral("ps1"), QStringLiteral("psm1"), QStringLiteral("psd1")};
    return ext;
}

namespace {

QString dialogFilter() {
    QStringList patterns;
    for (const QString& e : WScriptFieldTile::scriptExtensions())
        patterns << QStringLiteral("*.") + e;
    return QStringLiteral("PowerShell (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QCoro::Task<std::optional<QString>> desktopOpenPath(QPointer<QWidget> parent) {
    const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), dialogFilter());
    co_return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

QCoro::Task<std::optional<QString>> desktopSavePath(QPointer<QWidget> parent) {
    const QString path = QFileDialog::getSaveFileName(parent, QString(), QString(), dialogFilter());
    co_return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

} // namespace

WScriptFieldTile::WScriptFieldTile(Config config, QWidget* parent) : QWidget(parent), config_(std::move(config)) {
    setObjectName(QStringLiteral("script_field_tile"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    auto* caption = new QLabel(Translate(config_.label), this);
    caption->setObjectName(QStringLiteral("script_caption"));
    caption->setFont(WTextStyle{12, 500, 1.35}.font());
    caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(caption, 1);
    QPointer<WScriptFieldTile> self(this);
    open_ = new WIconButton({Translate(QStringLiteral("lblOpen")),
                             [self] {
                                 if (self)
                                     self->importFromFile();
                             },
                             WIcon{0xE9F5}, 16, std::nullopt},
                            this);
    save_ = new WIconButton({Translate(QStringLiteral("lblSave")),
                             [self] {
                                 if (self)
                                     self->saveToFile();
                             },
                             WIcon{0xEAAB}, 16, std::nullopt},
                            this);
    row->addWidget(open_);
    row->addWidget(save_);
    column->addLayout(row);
    editor_ = new ScriptEditor(this);
    if (config_.document) {
        // The caller's document gets the plain-text layout the editor needs.
        if (!qobject_cast<QPlainTextDocumentLayout*>(config_.document->documentLayout()))
            config_.document->setDocumentLayout(new QPlainTextDocumentLayout(config_.document));
        editor_->setDocument(config_.document);
        // The document is the caller's and may go first: the editor then takes an empty one.
        QPointer<ScriptEditor> editor(editor_);
        connect(config_.document, &QObject::destroyed, this, [this, editor] {
            if (!editor)
                return;
            auto* own = new QTextDocument(editor);
            own->setDocumentLayout(new QPlainTextDocumentLayout(own));
            own->setDefaultFont(editor->font());
            editor->setDocument(own);
            highlighter_->setDocument(own);
        });
        // setDocument drops the editor's layout settings: the font stays the editor's.
        config_.document->setDefaultFont(editor_->font());
    }
    editor_->setFixedHeight(config_.height);
    column->addWidget(editor_);
    highlighter_ = new PowerShellHighlighter(editor_->document(), false);
    if (!config_.pickOpenPath)
        config_.pickOpenPath = [self]() {
            return desktopOpenPath(self.data());
        };
    if (!config_.pickSavePath)
        config_.pickSavePath = [self]() {
            return desktopSavePath(self.data());
        };
}

void WScriptFieldTile::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    syncTheme();
}

void WScriptFieldTile::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && ThemeScope::of(this))
        syncTheme();
}

void WScriptFieldTile::syncTheme() {
    if (!ThemeScope::of(this))
        return;
    const AppThemeData& t = themeDataOf(this);
    const WSemanticColors& c = t.appTheme.colors;
    highlighter_->setDark(t.brightness == Brightness::dark);
    const ScriptColorTheme& s = highlighter_->theme();
    editor_->setStyleSheet(QStringLiteral("#script_editor{background:%1;color:%2;border:1px solid %3;border-radius:8px;"
                                          "selection-background-color:%4;}")
                               .arg(c.fillField.name(), s.text.name(), c.border200.name(), c.borderSelected.name()) +
                           t.scrollBarStyleSheet());
    findChild<QLabel*>(QStringLiteral("script_caption"))
        ->setStyleSheet(QStringLiteral("color:%1;").arg(c.textSecondary.name()));
}

std::optional<QString> WScriptFieldTile::readScript(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LogHelper::writeInLog(QStringLiteral("Error while importing script file : ") + file.errorString());
        return std::nullopt;
    }
    return QString::fromUtf8(file.readAll());
}

bool WScriptFieldTile::writeScript(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

QCoro::Task<void> WScriptFieldTile::importFromFile() {
    QPointer<WScriptFieldTile> self(this);
    auto pick = config_.pickOpenPath;
    auto picking = pick();
    const std::optional<QString> path = co_await std::move(picking);
    if (!self || !path)
        co_return;
    const std::optional<QString> text = readScript(*path);
    if (!text)
        co_return;
    // The whole script is replaced in one edit the editor can undo.
    QTextCursor cursor(editor_->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(*text);
    cursor.endEditBlock();
}

QCoro::Task<void> WScriptFieldTile::saveToFile() {
    QPointer<WScriptFieldTile> self(this);
    auto pick = config_.pickSavePath;
    auto picking = pick();
    const std::optional<QString> path = co_await std::move(picking);
    if (!self || !path)
        co_return;
    if (!writeScript(*path, editor_->toPlainText())) {
        LogHelper::writeInLog(QStringLiteral("Error while saving script file : ") + *path);
        co_return;
    }
    FlushbarHelper::showFlushbar(this, QStringLiteral("lblSavedSuccessfully"), appTheme(this).colors.accentSuccess400);
}

} // namespace strovane
