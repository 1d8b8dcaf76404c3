#include "ui/widgets/overlay_menu.h"

#include "ui/theme/animations.h"

#include "ui/helpers/overlay_layer.h"
#include "ui/theme/theme_scope.h"
#include "ui/widgets/button_painter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace strovane {

WMenuRow::WMenuRow(WMenuItem item, QWidget* parent) : WPressable(parent), item_(std::move(item)) {
    if (!item_.objectName.isEmpty())
        setObjectName(item_.objectName);
    setActive(static_cast<bool>(item_.onPressed));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize WMenuRow::sizeHint() const {
    const QFontMetrics fm(themeDataOf(this).menuButton.textStyle.font());
    const int iconW = item_.icon ? themeDataOf(this).menuButton.iconSize + 8 : 0;
    return QSize(std::min(OverlayMenu::kMaxWidth - 8, fm.horizontalAdvance(item_.label) + iconW + 24), 32);
}

void WMenuRow::setHighlighted(bool on) {
    highlighted_ = on;
    update();
}

void WMenuRow::activate() {
    emit activated();
}

void WMenuRow::paintEvent(QPaintEvent*) {
    const AppThemeData& t = themeDataOf(this);
    const WSemanticColors& c = t.appTheme.colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isActive() && (isHovered() || highlighted_ || hasFocus()))
        p.fillPath(roundedPath(rect(), CornerRadii{4, 4, 4, 4}), t.menuButton.overlay);
    const QColor fg = isActive() ? c.textPrimary : c.textDisabled;
    int x = 12;
    if (item_.icon) {
        const int size = t.menuButton.iconSize;
        p.drawPixmap(x, (height() - size) / 2, IconRegistry::pixmap(*item_.icon, size, fg, devicePixelRatioF()));
        x += size + 8;
    }
    p.setFont(t.menuButton.textStyle.font());
    p.setPen(fg);
    const QRect textRect(x, 0, width() - x - 12, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(item_.label, Qt::ElideRight, textRect.width()));
}

OverlayMenu::OverlayMenu(QWidget* anchor, QPoint offset) : anchor_(anchor), offset_(offset) {
    // In the anchor's window from the start, so that the rows find its theme while they are built.
    if (anchor)
        setParent(anchor->window());
    hide();
    setObjectName(QStringLiteral("overlay_menu"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll_);
    qApp->installEventFilter(this);
}

OverlayMenu::~OverlayMenu() {
    qApp->removeEventFilter(this);
}

void OverlayMenu::setContent(QWidget* content) {
    content_ = content;
    scroll_->setWidget(content);
}

QRect OverlayMenu::placement(const QRect& anchor, QSize menu, QSize overlay, QPoint offset) {
    QPoint pos(anchor.left() + offset.x(), anchor.bottom() + 1 + offset.y());
    const int below = overlay.height() - pos.y();
    const int above = anchor.top() - offset.y();
    if (menu.height() > below && above > below)
        pos.setY(std::max(0, anchor.top() - offset.y() - menu.height()));
    const int h = std::min(menu.height(), std::max(0, overlay.height()));
    pos.setX(std::clamp(pos.x(), 0, std::max(0, overlay.width() - menu.width())));
    pos.setY(std::clamp(pos.y(), 0, std::max(0, overlay.height() - h)));
    return QRect(pos, QSize(menu.width(), h));
}

void OverlayMenu::open() {
    if (!anchor_)
        return;
    const AppThemeData& t = themeDataOf(anchor_);
    scroll_->setStyleSheet(t.scrollBarStyleSheet() +
                           QStringLiteral("QScrollArea,QScrollArea>QWidget>QWidget{background:transparent;}"));
    OverlayLayer::of(anchor_)->addPopup(this);
    reposition();
    setFocus(Qt::PopupFocusReason);
    // The rows fade in; the frame itself appears at once.
    animations::fadeIn(scroll_, std::chrono::milliseconds(200), QEasingCurve::OutBack);
}

void OverlayMenu::reposition() {
    if (!anchor_)
        return;
    OverlayLayer* layer = OverlayLayer::of(anchor_);
    const QRect anchorRect(layer->mapFrom(anchor_, QPoint(0, 0)), anchor_->size());
    const QSize contentHint = content_ ? content_->sizeHint() : QSize(0, 0);
    // A fixed width (a drop-down's field) is kept as it is; a menu sized by its rows stays narrow.
    const int width = fixedWidth_ > 0 ? fixedWidth_ : std::min(kMaxWidth, contentHint.width() + 8 + 2);
    const int height = std::min(maxHeight_ > 0 ? maxHeight_ : kMaxHeight, contentHint.height() + 8 + 2);
    const QRect r = placement(anchorRect, QSize(width, height), layer->window()->size(), offset_);
    setGeometry(r);
}

void OverlayMenu::closeMenu() {
    if (closed_)
        return;
    closed_ = true;
    qApp->removeEventFilter(this);
    hide();
    emit closed();
    deleteLater();
}

bool OverlayMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        const bool inside = w == this || isAncestorOf(w);
        const bool onAnchor = anchor_ && (w == anchor_ || anchor_->isAncestorOf(w));
        if (!inside && !onAnchor)
            closeMenu();
    }
    return QFrame::eventFilter(watched, event);
}

void OverlayMenu::paintEvent(QPaintEvent*) {
    if (!anchor_)
        return;
    const AppThemeData& t = themeDataOf(anchor_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = roundedPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                                          CornerRadii{t.menu.radius, t.menu.radius, t.menu.radius, t.menu.radius});
    p.fillPath(path, background_.value_or(t.menu.background));
    p.setPen(QPen(t.menu.side, 1));
    p.drawPath(path);
}

void OverlayMenu::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        QPointer<QWidget> anchor = anchor_;
        closeMenu();
        if (anchor)
            anchor->setFocus();
        return;
    }
    QFrame::keyPressEvent(event);
}

QWidget* buildMenuRows(const std::vector<WMenuItem>& items, OverlayMenu* menu) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QPointer<OverlayMenu> guard(menu);
    for (const WMenuItem& item : items) {
        auto* row = new WMenuRow(item, column);
        // Each row carries 4 pixels above and below.
        auto* holder = new QWidget(column);
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 4, 0, 4);
        holderLayout->addWidget(row);
        layout->addWidget(holder);
        QObject::connect(row, &WMenuRow::activated, column, [guard, action = item.onPressed] {
            if (guard)
                guard->closeMenu();
            if (action)
                action();
        });
    }
    layout->addStretch(1);
    return column;
}

} // namespace strovane
