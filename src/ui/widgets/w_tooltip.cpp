#include "ui/widgets/w_tooltip.h"

#include "ui/helpers/overlay_layer.h"
#include "ui/theme/animation_policy.h"
#include "ui/theme/theme_scope.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace strovane {
namespace {

const char* const kTooltipName = "strovane_w_tooltip";
constexpr int kMaxSide = 200;

} // namespace

WTooltip* WTooltip::attach(QWidget* child, WTooltipOptions options) {
    if (!child || (!options.content && options.message.isEmpty()))
        return nullptr;
    if (WTooltip* existing = of(child)) {
        delete existing;
    }
    return new WTooltip(child, std::move(options));
}

WTooltip* WTooltip::of(const QWidget* child) {
    return child ? child->findChild<WTooltip*>(QLatin1String(kTooltipName), Qt::FindDirectChildrenOnly) : nullptr;
}

WTooltip::WTooltip(QWidget* child, WTooltipOptions options)
    : QObject(child), child_(child), options_(std::move(options)),
      clock_(options_.clock ? options_.clock : &Clock::system()) {
    setObjectName(QLatin1String(kTooltipName));
    child->setAttribute(Qt::WA_Hover);
    child->installEventFilter(this);
}

WTooltip::~WTooltip() {
    if (showTimer_)
        showTimer_->cancel();
    if (hideTimer_)
        hideTimer_->cancel();
    if (panel_)
        panel_->deleteLater();
}

void WTooltip::setMessage(const QString& message) {
    options_.message = message;
    if (panel_) {
        if (auto* label = panel_->findChild<QLabel*>(QStringLiteral("tooltip_message")))
            label->setText(message);
    }
}

bool WTooltip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == child_) {
        if (event->type() == QEvent::Enter)
            scheduleShow();
        else if (event->type() == QEvent::Leave)
            scheduleHide();
        else if (event->type() == QEvent::Hide)
            dropPanel();
    } else if (panel_ && watched == panel_) {
        if (event->type() == QEvent::Enter) {
            overTooltip_ = true;
            if (hideTimer_)
                hideTimer_->cancel();
        } else if (event->type() == QEvent::Leave) {
            overTooltip_ = false;
            scheduleHide();
        }
    }
    return QObject::eventFilter(watched, event);
}

void WTooltip::scheduleShow() {
    if (hideTimer_)
        hideTimer_->cancel();
    if (showTimer_)
        showTimer_->cancel();
    QPointer<WTooltip> self(this);
    showTimer_ = clock_->schedule(options_.showDelay, [self] {
        if (self)
            self->showTooltip();
    });
}

void WTooltip::scheduleHide() {
    if (showTimer_)
        showTimer_->cancel();
    if (hideTimer_)
        hideTimer_->cancel();
    QPointer<WTooltip> self(this);
    hideTimer_ = clock_->schedule(kHideDelay, [self] {
        if (self)
            self->hideTooltip();
    });
}

void WTooltip::showTooltip() {
    if (!child_ || !child_->isVisible())
        return;
    if (!panel_) {
        panel_ = buildPanel();
        panel_->installEventFilter(this);
        OverlayLayer::of(child_)->addPopup(panel_);
    }
    showing_ = true;
    placePanel();
    auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(panel_->graphicsEffect());
    if (animation_)
        animation_->stop();
    if (AnimationPolicy::animationsEnabled() && opacity) {
        auto* anim = new QVariantAnimation(panel_);
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        anim->setDuration(static_cast<int>(options_.animationDuration.count()));
        anim->setEasingCurve(QEasingCurve::OutCubic);
        connect(anim, &QVariantAnimation::valueChanged, opacity,
                [opacity](const QVariant& v) { opacity->setOpacity(v.toDouble()); });
        animation_ = anim;
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    } else if (opacity) {
        opacity->setOpacity(1.0);
    }
}

void WTooltip::hideTooltip() {
    if (!child_ || !panel_ || overTooltip_)
        return;
    auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(panel_->graphicsEffect());
    if (animation_)
        animation_->stop();
    if (AnimationPolicy::animationsEnabled() && opacity) {
        auto* anim = new QVariantAnimation(panel_);
        anim->setStartValue(opacity->opacity());
        anim->setEndValue(0.0);
        anim->setDuration(static_cast<int>(options_.animationDuration.count()));
        connect(anim, &QVariantAnimation::valueChanged, opacity,
                [opacity](const QVariant& v) { opacity->setOpacity(v.toDouble()); });
        QPointer<WTooltip> self(this);
        connect(anim, &QVariantAnimation::finished, this, [self] {
            if (self && !self->overTooltip_)
                self->dropPanel();
        });
        animation_ = anim;
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        dropPanel();
    }
}

void WTooltip::dropPanel() {
    showing_ = false;
    overTooltip_ = false;
    if (panel_) {
        panel_->hide();
        panel_->deleteLater();
        panel_ = nullptr;
    }
}

QWidget* WTooltip::buildPanel() {
    const WSemanticColors& c = appTheme(child_).colors;
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("w_tooltip_panel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(
        QStringLiteral("#w_tooltip_panel{background:%1;border-radius:6px;}").arg(c.fillTooltip.name(QColor::HexArgb)));
    panel->setMaximumSize(kMaxSide, kMaxSide);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 8, 12, 8);
    if (options_.content) {
        auto* scroll = new QScrollArea(panel);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->setStyleSheet(themeDataOf(child_).scrollBarStyleSheet() +
                              QStringLiteral("QScrollArea,QScrollArea>QWidget>QWidget{background:transparent;}"));
        scroll->setWidget(options_.content());
        layout->setContentsMargins(0, 8, 0, 8);
        layout->addWidget(scroll);
    } else {
        auto* label = new QLabel(options_.message, panel);
        label->setObjectName(QStringLiteral("tooltip_message"));
        label->setWordWrap(true);
        QFont font = WTextStyle{12, 400, 1.35}.font();
        label->setFont(font);
        label->setStyleSheet(
            QStringLiteral("color:%1;background:transparent;").arg(c.textStrong.name(QColor::HexArgb)));
        label->setMaximumWidth(kMaxSide - 24);
        layout->addWidget(label);
    }
    panel->setGraphicsEffect(new QGraphicsOpacityEffect(panel));
    panel->adjustSize();
    return panel;
}

QPoint WTooltip::besidePosition(const QRect& target, int overlayWidth, QSize panel) {
    const int room = overlayWidth - target.left() - target.width();
    if (room >= 270)
        return QPoint(target.right() + 1 + 8, target.top());
    return QPoint(target.left() - 8 - panel.width(), target.top() + target.height() / 2 - panel.height() / 2);
}

bool WTooltip::growsFromRight(const QRect& target, int overlayWidth) {
    return overlayWidth - target.left() - target.width() < 220;
}

void WTooltip::placePanel() {
    if (!panel_ || !child_)
        return;
    OverlayLayer* layer = OverlayLayer::of(child_);
    const QRect target(layer->mapFrom(child_, QPoint(0, 0)), child_->size());
    panel_->adjustSize();
    const QSize size = panel_->size();
    QPoint pos;
    if (options_.placement == WTooltipPlacement::above) {
        pos = QPoint(target.center().x() - size.width() / 2, target.top() - 4 - size.height());
        if (pos.y() < 0)
            pos.setY(target.bottom() + 1 + 4);
        pos.setX(std::clamp(pos.x(), 0, std::max(0, layer->window()->width() - size.width())));
    } else {
        pos = besidePosition(target, layer->window()->width(), size);
    }
    panel_->move(pos);
}

} // namespace strovane
