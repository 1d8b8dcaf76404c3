#pragma once

#include "ui/theme/button_styles.h"
#include "ui/theme/icon_registry.h"

#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

namespace strovane {

// A rounded rectangle with its own radius per corner.
QPainterPath roundedPath(const QRectF& rect, const CornerRadii& radii);

// What a button shows: an optional glyph, then the caption.
struct ButtonContent {
    ButtonContent(QString label = {}, std::optional<WIcon> icon = std::nullopt, bool wrap = false, bool center = true)
        : label(std::move(label)), icon(icon), wrap(wrap), center(center) {}

    QString label;
    std::optional<WIcon> icon;
    bool wrap = false;  // the caption wraps inside the available width
    bool center = true; // the content sits in the middle
};

// Draws a button of `style` in `states`: background, overlay, side and content.
void paintButton(QPainter& painter, const QRectF& rect, const ButtonStyle& style, WidgetStates states,
                 const ButtonContent& content, qreal devicePixelRatio);

// The size a button needs for `content` (no wrapping).
QSize buttonSizeHint(const ButtonStyle& style, WidgetStates states, const ButtonContent& content);
// The height a wrapping caption needs at `width`.
int buttonHeightForWidth(const ButtonStyle& style, WidgetStates states, const ButtonContent& content, int width);

} // namespace strovane
