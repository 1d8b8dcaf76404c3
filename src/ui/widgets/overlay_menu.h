#pragma once

#include "ui/theme/icon_registry.h"
#include "ui/widgets/w_pressable.h"

#include <QFrame>
#include <QPointer>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace strovane {

// One row of a menu: a caption with an optional leading glyph and its action.
struct WMenuItem {
    QString label;
    std::function<void()> onPressed;
    std::optional<WIcon> icon;
    QString objectName;
};

// A menu row drawn with the theme's menu-button style: hover ink, radius 4, 12 px caption.
class WMenuRow : public WPressable {
    Q_OBJECT

public:
    explicit WMenuRow(WMenuItem item, QWidget* parent = nullptr);
    const WMenuItem& item() const { return item_; }
    QSize sizeHint() const override;
    void setHighlighted(bool on);
    bool isHighlighted() const { return highlighted_; }

signals:
    void activated();

protected:
    void activate() override;
    void paintEvent(QPaintEvent* event) override;

private:
    WMenuItem item_;
    bool highlighted_ = false;
};

// A menu panel in the window's overlay layer, anchored under a view. It takes the theme's menu
// style (at most 350 x 400, radius 8, 1-pixel border), scrolls when taller, closes on a click
// outside it and its anchor, on Escape, and when a row is activated.
class OverlayMenu : public QFrame {
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 350;
    static constexpr int kMaxHeight = 400;

    explicit OverlayMenu(QWidget* anchor, QPoint offset = {});
    ~OverlayMenu() override;

    // Replaces the content; the menu takes ownership.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    // A width the menu keeps (a drop-down matches its field); 0 sizes it by its content.
    void setFixedMenuWidth(int width) { fixedWidth_ = width; }
    // A background other than the theme's menu colour (a drop-down takes its field's).
    void setBackground(std::optional<QColor> color) { background_ = std::move(color); }
    // At most this high (the theme's 400 when 0).
    void setMaxMenuHeight(int height) { maxHeight_ = height; }
    void open();
    void reposition();
    // Closes without animation; emits closed() once.
    void closeMenu();

    // Below the anchor and left-aligned, moved by `offset`; above it when there is no room below
    // but room above; always kept inside the overlay.
    static QRect placement(const QRect& anchor, QSize menu, QSize overlay, QPoint offset);

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QWidget> anchor_;
    QPoint offset_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    int fixedWidth_ = 0;
    int maxHeight_ = 0;
    std::optional<QColor> background_;
    bool closed_ = false;
};

// Builds the rows of `items` into one column for an OverlayMenu; activating a row runs its
// action after the menu closed.
QWidget* buildMenuRows(const std::vector<WMenuItem>& items, OverlayMenu* menu);

} // namespace strovane
