#include "ui/widgets/w_popup_menu.h"

#include "ui/theme/theme_scope.h"
#include "ui/widgets/button_painter.h"

#include <QPainter>

namespace strovane {

WPopupMenu::WPopupMenu(Config config, QWidget* parent) : WPressable(parent) {
    setObjectName(QStringLiteral("w_popup_menu"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setConfig(std::move(config));
}

WPopupMenu::~WPopupMenu() {
    if (menu_)
        menu_->closeMenu();
}

void WPopupMenu::setConfig(Config config) {
    config_ = std::move(config);
    setActive(config_.enabled);
    if (!config_.hoverEffect)
        setAttribute(Qt::WA_Hover, false);
    updateGeometry();
    update();
}

QColor WPopupMenu::glyphColor() const {
    const WSemanticColors& c = appTheme(this).colors;
    if (!config_.enabled)
        return c.textDisabled;
    if (config_.hoverEffect && isHovered())
        return c.textStrong;
    return config_.color.value_or(c.textPrimary);
}

QSize WPopupMenu::sizeHint() const {
    if (config_.fixedSide > 0)
        return QSize(config_.fixedSide, config_.fixedSide);
    const int pad = config_.compact ? 0 : 8;
    const int side = config_.compact ? 4 : 0;
    return QSize(config_.iconSize + 2 * pad + 2 * side, config_.iconSize + 2 * (config_.compact ? 7 : 8));
}

void WPopupMenu::activate() {
    if (menu_) {
        menu_->closeMenu();
        return;
    }
    auto* menu = new OverlayMenu(this, config_.offset);
    menu->setContent(buildMenuRows(config_.items, menu));
    menu_ = menu;
    connect(menu, &OverlayMenu::closed, this, [this] {
        menu_ = nullptr;
        update();
    });
    menu->open();
    update();
}

void WPopupMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const WSemanticColors& c = appTheme(this).colors;
    QColor glyph = glyphColor();
    if (config_.frameStyle) {
        const ButtonStyle style = config_.frameStyle(this);
        const WidgetStates s = states();
        paintButton(p, rect(), style, s, {}, devicePixelRatioF());
        glyph = config_.color.value_or(style.foreground.resolve(s).value_or(glyph));
        if (!config_.enabled)
            glyph = style.foreground.resolve(WidgetState::disabled).value_or(c.textDisabled);
    } else {
        const QRectF ink = QRectF(rect()).adjusted(config_.compact ? 4 : 0, 0, config_.compact ? -4 : 0, 0);
        if (config_.hoverEffect && config_.enabled && (isHovered() || isMenuOpen())) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.fillHover);
            if (config_.compact)
                p.drawRoundedRect(ink, 2, 2);
            else
                p.drawEllipse(ink.center(), ink.width() / 2, ink.height() / 2);
        }
    }
    const QPointF centre = QRectF(rect()).center();
    p.drawPixmap(QPointF(centre.x() - config_.iconSize / 2.0, centre.y() - config_.iconSize / 2.0),
                 IconRegistry::pixmap(config_.icon, config_.iconSize, glyph, devicePixelRatioF()));
}

} // namespace strovane
