#pragma once

#include "core/time/clock.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>

class QVariantAnimation;

namespace strovane {

// Where a tooltip goes relative to the view it explains.
enum class WTooltipPlacement {
    // Right of the view, or left of it when the room on the right is under 270 pixels.
    beside,
    // Centred above the view (the icon buttons' tooltips).
    above,
};

struct WTooltipOptions {
    QString message;
    // Rich content; wins over `message`. Called each time the tooltip opens.
    std::function<QWidget*()> content;
    std::chrono::milliseconds showDelay{500};
    std::chrono::milliseconds animationDuration{200};
    WTooltipPlacement placement = WTooltipPlacement::beside;
    Clock* clock = nullptr; // the system clock when absent
};

// The program's tooltip: shown in the window's overlay layer when the pointer rests on the view,
// kept open while the pointer is over the tooltip itself, closed 100 ms after the pointer has left
// both. Lives as long as the view it explains.
class WTooltip : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kHideDelay{100};

    // Attaches a tooltip to `child`; with neither content nor message there is none (null).
    static WTooltip* attach(QWidget* child, WTooltipOptions options);
    // The tooltip attached to `child`, if any.
    static WTooltip* of(const QWidget* child);
    ~WTooltip() override;

    void setMessage(const QString& message);
    bool isShowing() const { return showing_; }
    QWidget* panel() const { return panel_; }

    // The placement rule, in the overlay's coordinates: the tooltip's top-left corner for a child
    // box `target` in an overlay `overlayWidth` wide and a panel of `panel` size.
    static QPoint besidePosition(const QRect& target, int overlayWidth, QSize panel);
    // Whether the panel grows from its right edge (room on the right under 220 pixels).
    static bool growsFromRight(const QRect& target, int overlayWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WTooltip(QWidget* child, WTooltipOptions options);
    void scheduleShow();
    void scheduleHide();
    void showTooltip();
    void hideTooltip();
    void dropPanel();
    QWidget* buildPanel();
    void placePanel();

    QPointer<QWidget> child_;
    WTooltipOptions options_;
    Clock* clock_;
    std::shared_ptr<ScheduledCall> showTimer_;
    std::shared_ptr<ScheduledCall> hideTimer_;
    QPointer<QWidget> panel_;
    QPointer<QVariantAnimation> animation_;
    bool showing_ = false;
    bool overTooltip_ = false;
};

} // namespace strovane
