#pragma once

#include "ui/widgets/button_painter.h"
#include "ui/widgets/w_pressable.h"

#include <functional>

namespace strovane {

// A button drawn from a complete button style; the style is a function of the theme in force, so
// it is re-read at every paint and follows theme changes.
class WStyledButton : public WPressable {
    Q_OBJECT

public:
    using StyleOf = std::function<ButtonStyle(const QWidget*)>;

    WStyledButton(StyleOf style, ButtonContent content, std::function<void()> onPressed, QWidget* parent = nullptr);

    void setOnPressed(std::function<void()> onPressed);
    void setContent(ButtonContent content);
    const ButtonContent& content() const { return content_; }
    // Adds selected or error to the states the style is resolved with.
    void setExtraStates(WidgetStates extra);
    ButtonStyle currentStyle() const { return style_(this); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return content_.wrap; }
    int heightForWidth(int width) const override;

    // Styles of the theme in force, by name.
    static StyleOf filled();
    static StyleOf filledSecondary();
    static StyleOf outlined();
    static StyleOf text();
    static StyleOf destructive();

signals:
    void pressed();

protected:
    void activate() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    StyleOf style_;
    ButtonContent content_;
    std::function<void()> onPressed_;
    WidgetStates extra_;
};

} // namespace strovane
