#include "ui/helpers/overlay_layer.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace strovane {
namespace {
const char* const kLayerName = "strovaneOverlayLayer";
}

OverlayLayer::OverlayLayer(QWidget* window) : QObject(window), window_(window) {
    setObjectName(QLatin1String(kLayerName));
    window_->installEventFilter(this);
}

OverlayLayer* OverlayLayer::of(QWidget* context) {
    if (!context)
        return nullptr;
    QWidget* window = context->window();
    if (auto* layer = window->findChild<OverlayLayer*>(QLatin1String(kLayerName), Qt::FindDirectChildrenOnly))
        return layer;
    return new OverlayLayer(window);
}

void OverlayLayer::addDialog(QWidget* dialog) {
    dialog->setParent(window_);
    dialogs_.append(dialog);
    place();
    dialog->show();
}

bool OverlayLayer::hasDialog() const {
    return std::any_of(dialogs_.begin(), dialogs_.end(),
                       [](const QPointer<QWidget>& dialog) { return dialog && dialog->isVisible(); });
}

void OverlayLayer::addPopup(QWidget* popup) {
    popup->setParent(window_);
    popups_.append(popup);
    place();
    popup->show();
    place();
}

QPoint OverlayLayer::mapFrom(const QWidget* widget, QPoint point) const {
    return widget->mapTo(window_, point);
}

void OverlayLayer::showToast(QWidget* toast) {
    if (toast_) {
        toast_->hide();
        toast_->deleteLater();
    }
    toast->setParent(window_);
    toast_ = toast;
    place();
    toast->show();
}

bool OverlayLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

void OverlayLayer::place() {
    dialogs_.removeIf([](const QPointer<QWidget>& dialog) { return dialog.isNull(); });
    for (const QPointer<QWidget>& dialog : std::as_const(dialogs_)) {
        dialog->setGeometry(window_->rect());
        dialog->raise();
    }
    popups_.removeIf([](const QPointer<QWidget>& popup) { return popup.isNull(); });
    for (const QPointer<QWidget>& popup : std::as_const(popups_))
        popup->raise();
    if (toast_) {
        const int width = std::min(kToastWidth, std::max(0, window_->width() - 2 * kToastMargin));
        toast_->setFixedWidth(width);
        toast_->adjustSize();
        toast_->move(window_->width() - width - kToastMargin, kToastMargin);
        toast_->raise();
    }
}

} // namespace strovane
