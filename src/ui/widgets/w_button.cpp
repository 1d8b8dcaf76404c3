#include "ui/widgets/w_button.h"

#include "core/theme/w_colors.h"
#include "ui/theme/theme_scope.h"

namespace strovane {
namespace {

using S = WidgetState;

QColor alpha(QColor c, double opacity) {
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

struct SizeRow {
    double textSize;
    int iconSize;
    int padH;
    int padV;
    int minHeight;
};

SizeRow sizeRow(WButtonSize size) {
    switch (size) {
    case WButtonSize::compact:
        return {12, 14, 8, 4, 24};
    case WButtonSize::large:
        return {14, 16, 16, 12, 40};
    case WButtonSize::standard:
        break;
    }
    return {14, 16, 12, 8, 32};
}

} // namespace

ButtonStyle WButton::styleFor(const QWidget* context, WButtonStyle kind, WButtonSize size) {
    const WSemanticColors& c = appTheme(context).colors;
    const SizeRow row = sizeRow(size);
    const QColor white = QColor::fromRgba(0xFFFFFFFF);
    const QColor black = QColor::fromRgba(0xFF000000);
    ButtonStyle s;
    s.textStyle = WTextStyle{row.textSize, 600, 0};
    s.padding = QMargins(row.padH, row.padV, row.padH, row.padV);
    s.minimumSize = QSize(0, row.minHeight);
    s.iconSize = row.iconSize;
    s.radius = CornerRadii{8, 8, 8, 8};
    switch (kind) {
    case WButtonStyle::primary:
        s.background = rules<QColor>().when(S::disabled, WColors::fill200()).otherwise(c.textBrand);
        s.foreground = rules<QColor>().when(S::disabled, WColors::text100()).otherwise(white);
        // Pressing darkens more than hovering; a disabled button shows no overlay.
        s.overlay = rules<QColor>()
                        .when(S::disabled, std::nullopt)
                        .when(S::pressed, alpha(black, 0.2))
                        .when(S::hovered, alpha(black, 0.1))
                        .otherwise(std::nullopt);
        break;
    case WButtonStyle::secondary:
    case WButtonStyle::tertiary: {
        const bool outlined = kind == WButtonStyle::secondary;
        s.background = rules<QColor>()
                           .when(S::disabled, outlined ? WColors::fill100() : WColors::fill200())
                           .otherwise(WColors::fillBrand100());
        s.foreground = rules<QColor>().when(S::disabled, WColors::text100()).otherwise(c.textBrand);
        if (outlined)
            s.outline = rules<QColor>().when(S::disabled, WColors::border200()).otherwise(c.textBrand);
        s.overlay = rules<QColor>()
                        .when(S::disabled, std::nullopt)
                        .when(S::pressed, alpha(c.textBrand, 0.2))
                        .when(S::hovered, alpha(c.textBrand, 0.1))
                        .otherwise(std::nullopt);
        break;
    }
    }
    return s;
}

WButton::WButton(Config config, QWidget* parent)
    : WStyledButton([kind = config.style, size = config.size](const QWidget* w) { return styleFor(w, kind, size); },
                    ButtonContent{config.label, config.icon, config.centerLabel, true}, config.onPressed, parent),
      config_(std::move(config)) {
    setObjectName(QStringLiteral("w_button"));
}

} // namespace strovane
