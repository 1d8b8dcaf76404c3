#include "ui/widgets/w_styled_button.h"

#include "ui/theme/theme_scope.h"

#include <QPainter>
#include <QPointer>

namespace strovane {

WStyledButton::WStyledButton(StyleOf style, ButtonContent content, std::function<void()> onPressed, QWidget* parent)
    : WPressable(parent), style_(std::move(style)), content_(std::move(content)) {
    setOnPressed(std::move(onPressed));
    // A wrapping caption grows the button downwards instead of sideways.
    QSizePolicy policy(content_.wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                       content_.wrap ? QSizePolicy::Minimum : QSizePolicy::Fixed);
    policy.setHeightForWidth(content_.wrap);
    setSizePolicy(policy);
}

void WStyledButton::setOnPressed(std::function<void()> onPressed) {
    onPressed_ = std::move(onPressed);
    setActive(static_cast<bool>(onPressed_));
}

void WStyledButton::setContent(ButtonContent content) {
    content_ = std::move(content);
    updateGeometry();
    update();
}

void WStyledButton::setExtraStates(WidgetStates extra) {
    extra_ = extra;
    update();
}

QSize WStyledButton::sizeHint() const {
    return buttonSizeHint(currentStyle(), states(extra_), content_);
}

QSize WStyledButton::minimumSizeHint() const {
    if (!content_.wrap)
        return sizeHint();
    const ButtonStyle style = currentStyle();
    return style.minimumSize.expandedTo(QSize(style.padding.left() + style.padding.right() + 24, 0));
}

int WStyledButton::heightForWidth(int width) const {
    return buttonHeightForWidth(currentStyle(), states(extra_), content_, width);
}

void WStyledButton::activate() {
    QPointer<WStyledButton> self(this);
    emit pressed();
    if (self && onPressed_) {
        auto action = onPressed_;
        action();
    }
}

void WStyledButton::resizeEvent(QResizeEvent* event) {
    WPressable::resizeEvent(event);
    // Not every layout asks for the height at a width; a wrapped caption must never be cut.
    if (content_.wrap) {
        const int needed = heightForWidth(width());
        if (minimumHeight() != needed)
            setMinimumHeight(needed);
    }
}

void WStyledButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintButton(p, rect(), currentStyle(), states(extra_), content_, devicePixelRatioF());
}

WStyledButton::StyleOf WStyledButton::filled() {
    return [](const QWidget* w) {
        return themeDataOf(w).filledButton;
    };
}
WStyledButton::StyleOf WStyledButton::filledSecondary() {
    return [](const QWidget* w) {
        return appTheme(w).filledButton.secondary;
    };
}
WStyledButton::StyleOf WStyledButton::outlined() {
    return [](const QWidget* w) {
        return themeDataOf(w).outlinedButton;
    };
}
WStyledButton::StyleOf WStyledButton::text() {
    return [](const QWidget* w) {
        return themeDataOf(w).textButton;
    };
}
WStyledButton::StyleOf WStyledButton::destructive() {
    return [](const QWidget* w) {
        return appTheme(w).destructiveButton.medium;
    };
}

} // namespace strovane
