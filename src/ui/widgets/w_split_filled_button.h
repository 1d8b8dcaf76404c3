#pragma once

#include "ui/widgets/w_popup_menu.h"
#include "ui/widgets/w_styled_button.h"

class QVariantAnimation;

namespace strovane {

// A filled button joined to a drop-down part that opens a menu of alternative actions. Disabled,
// both parts show the theme's disabled colours, the main press is ignored and no menu opens.
class WSplitFilledButton : public QWidget {
    Q_OBJECT

public:
    struct Config {
        QString label;
        std::function<void()> onPressed;
        bool enabled = true;
        std::vector<WMenuItem> items;
        WIcon menuIcon{59788};
    };

    explicit WSplitFilledButton(Config config, QWidget* parent = nullptr);

    WStyledButton* mainButton() const { return main_; }
    WPopupMenu* menuButton() const { return menu_; }
    // The filled style's background with the enabled flag as the only state (selected when
    // enabled): the divider's colour.
    QColor dividerBackground() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Config config_;
    WStyledButton* main_ = nullptr;
    WPopupMenu* menu_ = nullptr;
};

// A segmented toggle at the end of an input: one segment per caption, the selected ones tinted.
class WFieldSuffixToggleButtons : public QWidget {
    Q_OBJECT

public:
    struct Config {
        QStringList children;
        std::function<void(int)> onPressed;
        QList<bool> isSelected;
        double borderRadius = 8;
    };

    explicit WFieldSuffixToggleButtons(Config config, QWidget* parent = nullptr);
    void setSelected(QList<bool> isSelected);
    const Config& config() const { return config_; }
    QRect segmentRect(int index) const;
    // Corner radii of a segment's background and of its ink.
    CornerRadii backgroundRadii(int index) const;
    CornerRadii inkRadii(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int segmentAt(QPoint pos) const;
    int segmentWidth(int index) const;

    Config config_;
    int hovered_ = -1;
    int focusIndex_ = 0;
};

// Makes its child pulse once and glow when it becomes enabled; an enabled child keeps a soft glow.
class GlowPulseOnEnable : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMargin = 16; // room round the child for the glow
    static constexpr int kPulseMs = 620;

    GlowPulseOnEnable(QWidget* child, bool enabled, double borderRadius = 8, QWidget* parent = nullptr);

    void setEnabledFlag(bool enabled);
    bool enabledFlag() const { return enabled_; }
    // The controller's value (0 to 1) and its eased form.
    double controllerValue() const { return c_; }
    void setControllerValue(double value);
    double eased() const;

    struct Shadow {
        QColor color;
        QPointF offset;
        double blur = 0;
        double spread = 0;
    };
    // Scale and shadows for an eased value `t`.
    static double scaleAt(double t);
    static std::vector<Shadow> shadowsAt(double t, bool enabled, const QColor& glow);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* child_;
    bool enabled_;
    double radius_;
    double c_ = 0;
    QVariantAnimation* animation_ = nullptr;
};

} // namespace strovane
