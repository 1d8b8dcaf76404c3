#pragma once

#include <QColor>
#include <QTextBrowser>
#include <QUrl>

#include <functional>

namespace strovane {

// Colours and sizes the Markdown view draws with.
struct MarkdownStyle {
    QColor text;      // body text and headings
    QColor secondary; // text struck with tildes
    QColor link;
    QColor codeBackground;
    QColor rule;
    QColor highlight;
    double bodySize = 14;
};

// Markdown to the HTML subset a QTextDocument shows. Markdown from a server is shown, never run:
// raw HTML comes out as text (only the strike-through elements del, s and strike are read), links
// keep only the http, https and mailto schemes, pictures show their description instead of being
// fetched, and mathematics shows its source in the code style.
QString markdownToHtml(const QString& markdown, const MarkdownStyle& style);

// Whether a link target may be opened: http, https or mailto.
bool isOpenableLink(const QUrl& url);

// The program's Markdown view: the rendered text in a scrolling area; links open through the
// given opener (the desktop's URL handler by default) after their scheme is checked again.
class WMarkdown : public QTextBrowser {
    Q_OBJECT

public:
    struct Config {
        QString data;
        bool selectable = false;
        std::function<void(const QUrl&)> openUrl;
    };

    explicit WMarkdown(Config config, QWidget* parent = nullptr);
    void setData(const QString& data);
    const QString& data() const { return config_.data; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    Config config_;
};

} // namespace strovane
