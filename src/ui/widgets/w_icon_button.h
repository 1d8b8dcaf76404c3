#pragma once

#include "ui/theme/icon_registry.h"
#include "ui/widgets/w_pressable.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace strovane {

// The icon button of every screen: a glyph on a round hover background, with a tooltip above.
// Without an action it is disabled and draws its glyph in the disabled colour.
class WIconButton : public WPressable {
    Q_OBJECT

public:
    struct Config {
        QString tooltip;
        std::function<void()> onPressed;
        WIcon icon;
        int iconSize = 16;
        std::optional<QColor> color;
    };

    explicit WIconButton(Config config, QWidget* parent = nullptr);

    const Config& config() const { return config_; }
    void setOnPressed(std::function<void()> onPressed);
    void setTooltipText(const QString& text);

    // The glyph colour: none for a disabled button (the disabled colour is drawn), the given
    // colour at full strength while hovered and at 80 % otherwise, the strong text colour while
    // hovered without a colour, else none (the default icon colour).
    std::optional<QColor> getEffectiveColor(bool hovered) const;
    // The round background while hovered.
    QColor hoverBackground() const;
    QColor drawnColor() const;

    QSize sizeHint() const override;

protected:
    void activate() override;
    void paintEvent(QPaintEvent* event) override;

private:
    Config config_;
};

// A refresh icon button that shows a spinner while its refresh runs and ignores presses then.
class WRefreshButton : public QWidget {
    Q_OBJECT

public:
    struct Config {
        std::function<QCoro::Task<void>()> onRefresh;
        bool disabled = false;
        int iconSize = 16;
    };

    explicit WRefreshButton(Config config, QWidget* parent = nullptr);

    bool isRefreshing() const { return refreshing_; }
    void setDisabled(bool disabled);
    // The spinner's side: the icon size less 2, kept between 10 and 24.
    static int spinnerSide(int iconSize);
    WIconButton* iconButton() const { return button_; }

    // Runs one refresh unless one is running; a failure clears the flag and reaches the caller.
    QCoro::Task<void> handlePress();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();

    Config config_;
    WIconButton* button_ = nullptr;
    bool refreshing_ = false;
    QVariantAnimation* spin_ = nullptr;
    qreal angle_ = 0;
};

} // namespace strovane
