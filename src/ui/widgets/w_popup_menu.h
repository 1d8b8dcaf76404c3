#pragma once

#include "ui/theme/button_styles.h"
#include "ui/widgets/overlay_menu.h"

#include <QPointer>

namespace strovane {

// The small actions button: a glyph that opens a menu of rows below it. A tap toggles the menu.
class WPopupMenu : public WPressable {
    Q_OBJECT

public:
    struct Config {
        QPoint offset;
        std::vector<WMenuItem> items;
        WIcon icon;
        int iconSize = 16;
        bool enabled = true;
        bool hoverEffect = true;
        std::optional<QColor> color;
        bool compact = false;
        // Draws the button on this style's background (the split button's menu half).
        std::function<ButtonStyle(const QWidget*)> frameStyle;
        // A fixed side for the button (0: from the glyph and padding).
        int fixedSide = 0;
    };

    explicit WPopupMenu(Config config, QWidget* parent = nullptr);
    ~WPopupMenu() override;

    void setConfig(Config config);
    const Config& config() const { return config_; }
    bool isMenuOpen() const { return menu_ != nullptr; }
    OverlayMenu* menu() const { return menu_; }
    void setMenuOffset(QPoint offset) { config_.offset = offset; }
    // The glyph colour in the current state.
    QColor glyphColor() const;

    QSize sizeHint() const override;

protected:
    void activate() override;
    void paintEvent(QPaintEvent* event) override;

private:
    Config config_;
    QPointer<OverlayMenu> menu_;
};

} // namespace strovane
