#pragma once

#include "ui/widgets/w_styled_button.h"

namespace strovane {

enum class WButtonStyle { primary, secondary, tertiary };
// The three sizes in order; the program builds only `standard`.
enum class WButtonSize { compact, standard, large };

// The design system's labelled action button: flat, radius 8, in one of three looks and three
// sizes. Without an action it is disabled. The caption is shown as given (already translated).
class WButton : public WStyledButton {
    Q_OBJECT

public:
    struct Config {
        QString label;
        std::function<void()> onPressed;
        WButtonStyle style = WButtonStyle::primary;
        WButtonSize size = WButtonSize::standard;
        std::optional<WIcon> icon;
        bool centerLabel = false;
    };

    explicit WButton(Config config, QWidget* parent = nullptr);

    const Config& config() const { return config_; }

    // The complete style of a configuration on the theme in force at `context`.
    static ButtonStyle styleFor(const QWidget* context, WButtonStyle style, WButtonSize size);

private:
    Config config_;
};

} // namespace strovane
