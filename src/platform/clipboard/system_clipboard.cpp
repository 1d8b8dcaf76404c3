#include "platform/clipboard/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace strovane {

namespace {

QMimeData* mimeFor(const QString& text, bool sensitive) {
    auto* data = new QMimeData;
    data->setText(text);
    if (sensitive)
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    return data;
}

class QtClipboard final : public SystemClipboard {
public:
    void setText(const QString& text, bool sensitive) override {
        if (QClipboard* c = QGuiApplication::clipboard())
            c->setMimeData(mimeFor(text, sensitive), QClipboard::Clipboard);
    }
    void setCombined(const QString& userName, const QString& password) override {
        QClipboard* c = QGuiApplication::clipboard();
        if (!c)
            return;
        if (c->supportsSelection())
            c->setMimeData(mimeFor(userName, false), QClipboard::Selection);
        c->setMimeData(mimeFor(password, true), QClipboard::Clipboard);
    }
    bool supportsSelection() const override {
        const QClipboard* c = QGuiApplication::clipboard();
        return c && c->supportsSelection();
    }
    bool clear() override {
        QClipboard* c = QGuiApplication::clipboard();
        if (!c)
            return false;
        c->clear(QClipboard::Clipboard);
        if (!c->text(QClipboard::Clipboard).isEmpty()) {
            // The owner did not let go: overwrite with an empty text instead.
            c->setText(QString(), QClipboard::Clipboard);
        }
        return c->text(QClipboard::Clipboard).isEmpty();
    }
    QString text() const override {
        const QClipboard* c = QGuiApplication::clipboard();
        return c ? c->text(QClipboard::Clipboard) : QString();
    }
};

} // namespace

SystemClipboard& SystemClipboard::qt() {
    static QtClipboard clipboard;
    return clipboard;
}

} // namespace strovane
