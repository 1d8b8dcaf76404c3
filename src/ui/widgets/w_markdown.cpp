#include "ui/widgets/w_markdown.h"

#include "ui/theme/theme_scope.h"

#include <QDesktopServices>
#include <QRegularExpression>

#include <md4c.h>

namespace strovane {
namespace {

// Private-use characters that stand for the two strike-through syntaxes while md4c parses.
constexpr char16_t kDimStrikeOpen = 0xE000;
constexpr char16_t kDimStrikeClose = 0xE001;
constexpr char16_t kStrikeOpen = 0xE002;
constexpr char16_t kStrikeClose = 0xE003;

QString preparse(QString text) {
    // Drop any of our markers the source carries itself, so they cannot open spans.
    text.remove(QChar(kDimStrikeOpen)).remove(QChar(kDimStrikeClose));
    text.remove(QChar(kStrikeOpen)).remove(QChar(kStrikeClose));
    static const QRegularExpression tildes(QStringLiteral("(?<!~)~~\\s*(.+?)\\s*~~(?!~)"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression elements(
        QStringLiteral("<(?:(?:del)|(?:s)|(?:strike))\\b[^>]*>([\\s\\S]+?)<\\/(?:(?:del)|(?:s)|(?:strike))>"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(tildes, QString(QChar(kDimStrikeOpen)) + QStringLiteral("\\1") + QChar(kDimStrikeClose));
    text.replace(elements, QString(QChar(kStrikeOpen)) + QStringLiteral("\\1") + QChar(kStrikeClose));
    return text;
}

struct Builder {
    const MarkdownStyle& style;
    QString html;
    QList<bool> linkOpened; // per open link span: whether an <a> was written
    bool inCodeBlock = false;

    QString css(const QColor& c) const { return c.name(QColor::HexRgb); }

    void text(const QString& raw) {
        QString escaped = raw.toHtmlEscaped();
        escaped.replace(
            QChar(kDimStrikeOpen),
            QStringLiteral("<span style=\"text-decoration:line-through;color:%1\">").arg(css(style.secondary)));
        escaped.replace(QChar(kStrikeOpen), QStringLiteral("<span style=\"text-decoration:line-through\">"));
        escaped.replace(QChar(kDimStrikeClose), QStringLiteral("</span>"));
        escaped.replace(QChar(kStrikeClose), QStringLiteral("</span>"));
        html += escaped;
    }
};

QString attribute(const MD_ATTRIBUTE& a) {
    return QString::fromUtf8(a.text, static_cast<qsizetype>(a.size));
}

int enterBlock(MD_BLOCKTYPE type, void* detail, void* userdata) {
    auto& b = *static_cast<Builder*>(userdata);
    const QString textColor = b.css(b.style.text);
    switch (type) {
    case MD_BLOCK_DOC:
        b.html += QStringLiteral("<div style=\"color:%1\">").arg(textColor);
        break;
    case MD_BLOCK_QUOTE:
        b.html += QStringLiteral("<blockquote>");
        break;
    case MD_BLOCK_UL:
        b.html += QStringLiteral("<ul>");
        break;
    case MD_BLOCK_OL:
        b.html += QStringLiteral("<ol start=\"%1\">").arg(static_cast<MD_BLOCK_OL_DETAIL*>(detail)->start);
        break;
    case MD_BLOCK_LI: {
        b.html += QStringLiteral("<li>");
        auto* li = static_cast<MD_BLOCK_LI_DETAIL*>(detail);
        if (li->is_task)
            b.html += (li->task_mark == ' ') ? QStringLiteral("\u2610 ") : QStringLiteral("\u2611 ");
        break;
    }
    case MD_BLOCK_HR:
        b.html += QStringLiteral("<hr style=\"color:%1\"/>").arg(b.css(b.style.rule));
        break;
    case MD_BLOCK_H: {
        static const int sizes[] = {32, 24, 22, 20, 18, 16};
        const unsigned level = std::clamp(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level, 1u, 6u);
        b.html += QStringLiteral("<h%1 style=\"font-size:%2px;font-weight:700\">").arg(level).arg(sizes[level - 1]);
        break;
    }
    case MD_BLOCK_CODE:
        b.inCodeBlock = true;
        b.html += QStringLiteral("<table width=\"100%\" cellpadding=\"12\" style=\"background:%1\"><tr><td>"
                                 "<pre style=\"font-family:monospace\">")
                      .arg(b.css(b.style.codeBackground));
        break;
    case MD_BLOCK_HTML:
        b.html += QStringLiteral("<p>");
        break;
    case MD_BLOCK_P:
        b.html += QStringLiteral("<p>");
        break;
    case MD_BLOCK_TABLE:
        b.html += QStringLiteral("<table border=\"1\" cellpadding=\"4\" cellspacing=\"0\" style=\"border-color:%1\">")
                      .arg(b.css(b.style.rule));
        break;
    case MD_BLOCK_THEAD:
    case MD_BLOCK_TBODY:
        break;
    case MD_BLOCK_TR:
        b.html += QStringLiteral("<tr>");
        break;
    case MD_BLOCK_TH:
        b.html += QStringLiteral("<th>");
        break;
    case MD_BLOCK_TD:
        b.html += QStringLiteral("<td>");
        break;
    }
    return 0;
}

int leaveBlock(MD_BLOCKTYPE type, void* detail, void* userdata) {
    auto& b = *static_cast<Builder*>(userdata);
    switch (type) {
    case MD_BLOCK_DOC:
        b.html += QStringLiteral("</div>");
        break;
    case MD_BLOCK_QUOTE:
        b.html += QStringLiteral("</blockquote>");
        break;
    case MD_BLOCK_UL:
        b.html += QStringLiteral("</ul>");
        break;
    case MD_BLOCK_OL:
        b.html += QStringLiteral("</ol>");
        break;
    case MD_BLOCK_LI:
        b.html += QStringLiteral("</li>");
        break;
    case MD_BLOCK_H:
        b.html += QStringLiteral("</h%1>").arg(std::clamp(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level, 1u, 6u));
        break;
    case MD_BLOCK_CODE:
        b.inCodeBlock = false;
        b.html += QStringLiteral("</pre></td></tr></table>");
        break;
    case MD_BLOCK_HTML:
    case MD_BLOCK_P:
        b.html += QStringLiteral("</p>");
        break;
    case MD_BLOCK_TABLE:
        b.html += QStringLiteral("</table>");
        break;
    case MD_BLOCK_TR:
        b.html += QStringLiteral("</tr>");
        break;
    case MD_BLOCK_TH:
        b.html += QStringLiteral("</th>");
        break;
    case MD_BLOCK_TD:
        b.html += QStringLiteral("</td>");
        break;
    default:
        break;
    }
    return 0;
}

int enterSpan(MD_SPANTYPE type, void* detail, void* userdata) {
    auto& b = *static_cast<Builder*>(userdata);
    switch (type) {
    case MD_SPAN_EM:
        b.html += QStringLiteral("<i>");
        break;
    case MD_SPAN_STRONG:
        b.html += QStringLiteral("<b>");
        break;
    case MD_SPAN_U:
        b.html += QStringLiteral("<u>");
        break;
    case MD_SPAN_A: {
        const QUrl url(attribute(static_cast<MD_SPAN_A_DETAIL*>(detail)->href));
        const bool open = isOpenableLink(url);
        b.linkOpened.push_back(open);
        if (open)
            b.html += QStringLiteral("<a href=\"%1\" style=\"color:%2\">")
                          .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), b.css(b.style.link));
        break;
    }
    case MD_SPAN_IMG:
        // No remote loads: the description stands in for the picture.
        b.html += QStringLiteral("[");
        break;
    case MD_SPAN_CODE:
    case MD_SPAN_LATEXMATH:
    case MD_SPAN_LATEXMATH_DISPLAY:
        b.html += QStringLiteral("<code style=\"font-family:monospace;background:%1\">").arg(b.css(b.style.highlight));
        break;
    default:
        break;
    }
    return 0;
}

int leaveSpan(MD_SPANTYPE type, void*, void* userdata) {
    auto& b = *static_cast<Builder*>(userdata);
    switch (type) {
    case MD_SPAN_EM:
        b.html += QStringLiteral("</i>");
        break;
    case MD_SPAN_STRONG:
        b.html += QStringLiteral("</b>");
        break;
    case MD_SPAN_U:
        b.html += QStringLiteral("</u>");
        break;
    case MD_SPAN_A:
        if (!b.linkOpened.isEmpty() && b.linkOpened.takeLast())
            b.html += QStringLiteral("</a>");
        break;
    case MD_SPAN_IMG:
        b.html += QStringLiteral("]");
        break;
    case MD_SPAN_CODE:
    case MD_SPAN_LATEXMATH:
    case MD_SPAN_LATEXMATH_DISPLAY:
        b.html += QStringLiteral("</code>");
        break;
    default:
        break;
    }
    return 0;
}

int onText(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* userdata) {
    auto& b = *static_cast<Builder*>(userdata);
    const QString t = QString::fromUtf8(text, static_cast<qsizetype>(size));
    switch (type) {
    case MD_TEXT_NULLCHAR:
        b.html += QChar(0xFFFD);
        break;
    case MD_TEXT_BR:
        b.html += QStringLiteral("<br/>");
        break;
    case MD_TEXT_SOFTBR:
        b.html += QLatin1Char(' ');
        break;
    case MD_TEXT_ENTITY: {
        // A well-formed entity is kept; anything else is shown as typed.
        static const QRegularExpression entity(
            QStringLiteral("^&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[A-Za-z][A-Za-z0-9]{1,31});$"));
        if (entity.match(t).hasMatch())
            b.html += t;
        else
            b.text(t);
        break;
    }
    default:
        b.text(t);
        break;
    }
    return 0;
}

} // namespace

bool isOpenableLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"));
}

QString markdownToHtml(const QString& markdown, const MarkdownStyle& style) {
    const QByteArray source = preparse(markdown).toUtf8();
    Builder builder{style, {}, {}, false};
    MD_PARSER parser{};
    parser.abi_version = 0;
    parser.flags =
        MD_FLAG_NOHTML | MD_FLAG_TABLES | MD_FLAG_TASKLISTS | MD_FLAG_LATEXMATHSPANS | MD_FLAG_PERMISSIVEURLAUTOLINKS;
    parser.enter_block = enterBlock;
    parser.leave_block = leaveBlock;
    parser.enter_span = enterSpan;
    parser.leave_span = leaveSpan;
    parser.text = onText;
    md_parse(source.constData(), static_cast<MD_SIZE>(source.size()), &parser, &builder);
    return builder.html;
}

WMarkdown::WMarkdown(Config config, QWidget* parent) : QTextBrowser(parent), config_(std::move(config)) {
    setObjectName(QStringLiteral("w_markdown"));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(config_.selectable ? Qt::TextBrowserInteraction
                                               : (Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard));
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (!isOpenableLink(url))
            return;
        if (config_.openUrl)
            config_.openUrl(url);
        else
            QDesktopServices::openUrl(url);
    });
}

void WMarkdown::setData(const QString& data) {
    config_.data = data;
    render();
}

void WMarkdown::showEvent(QShowEvent* event) {
    render();
    QTextBrowser::showEvent(event);
}

void WMarkdown::render() {
    const AppThemeData& t = themeDataOf(this);
    const WSemanticColors& c = t.appTheme.colors;
    const MarkdownStyle style{c.textStrong, c.textSecondary, c.textBrand, c.fillMuted, c.border200, c.fillHover, 14};
    setFont(WTextStyle{14, 400, 1.35}.font());
    setStyleSheet(t.scrollBarStyleSheet() + QStringLiteral("QTextBrowser{background:transparent;}"));
    document()->setDefaultStyleSheet(QStringLiteral("a{color:%1;}").arg(c.textBrand.name()));
    setHtml(markdownToHtml(config_.data, style));
}

} // namespace strovane
