#pragma once

#include "core/theme/semantic_colors.h"
#include "core/theme/text_styles.h"
#include "core/theme/theme_helper.h"
#include "ui/theme/widget_states.h"

#include <QMargins>
#include <QSize>

namespace strovane {

// A complete button style: every colour is an ordered state rule. When `outline` has rules it
// replaces the shape's own side.
struct ButtonStyle {
    StateProp<WTextStyle> textStyle;
    StateProp<QColor> background;
    StateProp<QColor> foreground;
    StateProp<QColor> overlay;
    QMargins padding;
    QSize minimumSize;
    std::optional<QSize> fixedSize;
    int iconSize = 0;
    CornerRadii radius;
    StateProp<QColor> shapeSide;
    StateProp<QColor> outline;
    bool clickableCursor = true;

    // The side drawn around the button in these states, if any.
    std::optional<QColor> side(WidgetStates states) const {
        return outline.isSet() ? outline.resolve(states) : shapeSide.resolve(states);
    }

    friend bool operator==(const ButtonStyle&, const ButtonStyle&) = default;
};

size_t qHash(const ButtonStyle& style, size_t seed = 0);

enum class ButtonSize { Small, Medium, Large };

// Base and size modifiers.
ButtonStyle wButtonStyle();
ButtonStyle largeButtonStyle(ButtonStyle style);
ButtonStyle smallButtonStyle(ButtonStyle style);

// The colour variants on the base.
ButtonStyle wFilledButtonStyle(const WSemanticColors& c);
ButtonStyle wElevatedButtonStyle(const WSemanticColors& c);
ButtonStyle wOutlinedButtonStyle(const WSemanticColors& c);
ButtonStyle wTextButtonStyle(const WSemanticColors& c);
ButtonStyle wDestructiveButtonStyle(const WSemanticColors& c);

// Overrides.
ButtonStyle applySecondaryOverrides(const WSemanticColors& c, ButtonSize size);
ButtonStyle applyOnboardingOverrides(const WSemanticColors& c);
ButtonStyle applySecondaryOnboardingOverrides(const WSemanticColors& c);
ButtonStyle baseLinkButtonStyle(const WSemanticColors& c, const WTextStyle& text);
ButtonStyle applyTextOnboardingOverrides(const WSemanticColors& c);
ButtonStyle destructiveButtonStyle(ButtonStyle style, const WSemanticColors& c);

// `color` moved `factor` of the way to opaque black, alpha included.
QColor towardsBlack(const QColor& color, double factor);

struct WFilledButtonExt {
    ButtonStyle secondary, small, secondarySmall, large, secondaryLarge, onboarding, secondaryOnboarding;
    friend bool operator==(const WFilledButtonExt&, const WFilledButtonExt&) = default;
    WFilledButtonExt lerp(const WFilledButtonExt* other, double t) const;
};
struct WElevatedButtonExt {
    ButtonStyle small, large;
    friend bool operator==(const WElevatedButtonExt&, const WElevatedButtonExt&) = default;
    WElevatedButtonExt lerp(const WElevatedButtonExt* other, double t) const;
};
struct WDestructiveButtonExt {
    ButtonStyle small, medium, large;
    friend bool operator==(const WDestructiveButtonExt&, const WDestructiveButtonExt&) = default;
    WDestructiveButtonExt lerp(const WDestructiveButtonExt* other, double t) const;
};
struct WOutlinedButtonExt {
    ButtonStyle small, large, destructive;
    friend bool operator==(const WOutlinedButtonExt&, const WOutlinedButtonExt&) = default;
    WOutlinedButtonExt lerp(const WOutlinedButtonExt* other, double t) const;
};
struct WTextButtonExt {
    ButtonStyle link, small, linkSmall, large, linkLarge, onboarding;
    friend bool operator==(const WTextButtonExt&, const WTextButtonExt&) = default;
    WTextButtonExt lerp(const WTextButtonExt* other, double t) const;
};

size_t qHash(const WFilledButtonExt& e, size_t seed = 0);
size_t qHash(const WElevatedButtonExt& e, size_t seed = 0);
size_t qHash(const WDestructiveButtonExt& e, size_t seed = 0);
size_t qHash(const WOutlinedButtonExt& e, size_t seed = 0);
size_t qHash(const WTextButtonExt& e, size_t seed = 0);

WFilledButtonExt wFilledButtonExt(const WSemanticColors& c);
WElevatedButtonExt wElevatedButtonExt(const WSemanticColors& c);
WDestructiveButtonExt wDestructiveButtonExt(const WSemanticColors& c);
WOutlinedButtonExt wOutlinedButtonExt(const WSemanticColors& c);
WTextButtonExt wTextButtonExt(const WSemanticColors& c);

// Whether an interpolation at `t` takes the other value: from 0.5 on, and for NaN.
bool lerpTakesOther(double t);

} // namespace strovane
