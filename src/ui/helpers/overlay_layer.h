#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace strovane {

// The overlay layer of one window: dialogs and toasts are children of the window drawn over its
// content, never windows of their own. A dialog covers the whole window (its barrier takes the
// input); the toast sits at the top right. The layer keeps them placed when the window resizes
// and keeps the toast above the dialogs.
class OverlayLayer : public QObject {
    Q_OBJECT

public:
    static constexpr int kToastWidth = 400;
    static constexpr int kToastMargin = 16;

    // The layer of the window `context` belongs to, made on first use; nothing without a context.
    static OverlayLayer* of(QWidget* context);

    QWidget* window() const { return window_; }

    // Shows `dialog` over everything shown so far, covering the window; the layer takes ownership.
    void addDialog(QWidget* dialog);
    // Shows `toast` at the top right; a toast still showing or waiting is dropped.
    void showToast(QWidget* toast);
    QWidget* toast() const { return toast_; }
    // Whether a dialog is showing.
    bool hasDialog() const;
    // Shows a floating overlay (tooltip, menu, callout) placed by its owner; it stays above the
    // dialogs and below the toast. The layer takes ownership.
    void addPopup(QWidget* popup);
    // Where a point of `widget` lies on the layer (the window).
    QPoint mapFrom(const QWidget* widget, QPoint point) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit OverlayLayer(QWidget* window);
    void place();

    QWidget* window_;
    QList<QPointer<QWidget>> dialogs_;
    QList<QPointer<QWidget>> popups_;
    QPointer<QWidget> toast_;
};

} // namespace strovane
