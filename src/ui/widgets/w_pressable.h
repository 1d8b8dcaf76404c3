#pragma once

#include "ui/theme/widget_states.h"

#include <QWidget>

#include <functional>

namespace strovane {

// Base of the program's own clickable controls: tracks hover, press and focus itself (so that a
// control without an action still shows its tooltip and keeps its colours), runs its action on a
// click released inside it or on Space / Enter, and shows the pointing hand while it can act.
class WPressable : public QWidget {
    Q_OBJECT

public:
    explicit WPressable(QWidget* parent = nullptr);

    // Whether the control reacts to clicks and keys (a control without an action does not).
    bool isActive() const { return active_; }
    void setActive(bool active);

    bool isHovered() const { return hovered_; }
    bool isDown() const { return down_; }
    // The interaction states for the style rules; `extra` adds selected or error.
    WidgetStates states(WidgetStates extra = {}) const;

signals:
    void hoverChanged(bool hovered);

protected:
    // Runs the control's action; called only while active.
    virtual void activate() = 0;

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool active_ = true;
    bool hovered_ = false;
    bool down_ = false;
};

} // namespace strovane
