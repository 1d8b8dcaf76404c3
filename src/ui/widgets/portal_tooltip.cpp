#include "ui/widgets/portal_tooltip.h"

#include "ui/helpers/overlay_layer.h"
#include "ui/theme/theme_scope.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>

namespace strovane {

PortalTooltip* PortalTooltip::attach(QWidget* child, Config config) {
    if (!child || !config.tooltip)
        return nullptr;
    return new PortalTooltip(child, std::move(config));
}

PortalTooltip::PortalTooltip(QWidget* child, Config config)
    : QObject(child), child_(child), config_(std::move(config)),
      clock_(config_.clock ? config_.clock : &Clock::system()) {
    child->setAttribute(Qt::WA_Hover);
    child->installEventFilter(this);
    if (config_.trigger == PortalTooltipTrigger::tap)
        qApp->installEventFilter(this);
}

PortalTooltip::~PortalTooltip() {
    if (timer_)
        timer_->cancel();
    if (config_.trigger == PortalTooltipTrigger::tap)
        qApp->removeEventFilter(this);
    if (panel_)
        panel_->deleteLater();
}

QPoint PortalTooltip::placement(const QRect& target, QSize panel, QSize overlay, PortalDirection direction,
                                int offset) {
    const int cx = target.left() + target.width() / 2;
    const int cy = target.top() + target.height() / 2;
    QPoint pos;
    switch (direction) {
    case PortalDirection::up:
        pos = QPoint(cx - panel.width() / 2, target.top() - offset - panel.height());
        break;
    case PortalDirection::right:
        pos = QPoint(target.left() + target.width() + offset, cy - panel.height() / 2);
        break;
    case PortalDirection::down:
        pos = QPoint(cx - panel.width() / 2, target.top() + target.height() + offset);
        break;
    case PortalDirection::left:
        pos = QPoint(target.left() - offset - panel.width(), cy - panel.height() / 2);
        break;
    }
    // Shifted along both axes as far as needed to stay inside the overlay.
    pos.setX(std::clamp(pos.x(), 0, std::max(0, overlay.width() - panel.width())));
    pos.setY(std::clamp(pos.y(), 0, std::max(0, overlay.height() - panel.height())));
    return pos;
}

bool PortalTooltip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == child_ && config_.trigger == PortalTooltipTrigger::hover) {
        if (event->type() == QEvent::Enter) {
            if (timer_)
                timer_->cancel();
            QPointer<PortalTooltip> self(this);
            timer_ = clock_->schedule(config_.showDelay, [self] {
                if (self)
                    self->show();
            });
        } else if (event->type() == QEvent::Leave) {
            hide();
        }
    } else if (config_.trigger == PortalTooltipTrigger::tap && event->type() == QEvent::MouseButtonPress &&
               watched->isWidgetType()) {
        // A press the first receiver ignores travels on to its parents: handle it once.
        auto* press = static_cast<QMouseEvent*>(event);
        const auto stamp = std::make_pair(press->timestamp(), press->globalPosition().toPoint());
        if (stamp == lastPress_)
            return QObject::eventFilter(watched, event);
        lastPress_ = stamp;
        auto* w = static_cast<QWidget*>(watched);
        const bool onChild = child_ && (w == child_ || child_->isAncestorOf(w));
        const bool onPanel = panel_ && (w == panel_ || panel_->isAncestorOf(w));
        if (onChild) {
            if (panel_)
                hide();
            else
                show();
        } else if (!onPanel && panel_) {
            hide();
        }
    }
    if (watched == child_ && event->type() == QEvent::Hide)
        hide();
    return QObject::eventFilter(watched, event);
}

void PortalTooltip::show() {
    if (timer_)
        timer_->cancel();
    if (panel_ || !child_ || !child_->isVisible())
        return;
    const WSemanticColors& c = appTheme(child_).colors;
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("portal_tooltip"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(
        QStringLiteral("#portal_tooltip{background:%1;border:1px solid %2;border-radius:4px;}")
            .arg(config_.color.value_or(c.surface).name(QColor::HexArgb), c.border100.name(QColor::HexArgb)));
    auto* shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 38));
    panel->setGraphicsEffect(shadow);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(config_.tooltip());
    OverlayLayer* layer = OverlayLayer::of(child_);
    layer->addPopup(panel);
    panel->adjustSize();
    const QRect target(layer->mapFrom(child_, QPoint(0, 0)), child_->size());
    panel->move(placement(target, panel->size(), layer->window()->size(), config_.direction, config_.offset));
    panel_ = panel;
}

void PortalTooltip::hide() {
    if (timer_)
        timer_->cancel();
    if (!panel_)
        return;
    panel_->hide();
    panel_->deleteLater();
    panel_ = nullptr;
}

} // namespace strovane
