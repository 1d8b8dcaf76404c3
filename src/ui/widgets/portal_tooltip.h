#pragma once

#include "core/time/clock.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace strovane {

enum class PortalTooltipTrigger { hover, tap };
enum class PortalDirection { up, right, down, left };

// A caller-made panel next to a view, in the window's overlay layer: on hover after a short delay
// (hidden as soon as the pointer leaves the view), or toggled by a tap (hidden by a tap outside
// the view and the panel). It appears and disappears at once and is kept inside the overlay.
class PortalTooltip : public QObject {
    Q_OBJECT

public:
    struct Config {
        std::function<QWidget*()> tooltip;
        PortalTooltipTrigger trigger = PortalTooltipTrigger::hover;
        PortalDirection direction = PortalDirection::right;
        int offset = 8;
        std::chrono::milliseconds showDelay{250};
        std::optional<QColor> color;
        Clock* clock = nullptr;
    };

    static PortalTooltip* attach(QWidget* child, Config config);
    ~PortalTooltip() override;

    bool isVisible() const { return panel_ != nullptr; }
    QWidget* panel() const { return panel_; }

    // The panel's top-left corner for a target box in an overlay of `overlay` size.
    static QPoint placement(const QRect& target, QSize panel, QSize overlay, PortalDirection direction, int offset);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PortalTooltip(QWidget* child, Config config);
    void show();
    void hide();

    QPointer<QWidget> child_;
    Config config_;
    Clock* clock_;
    std::shared_ptr<ScheduledCall> timer_;
    QPointer<QWidget> panel_;
    std::pair<quint64, QPoint> lastPress_{0, QPoint(-1, -1)};
};

} // namespace strovane
