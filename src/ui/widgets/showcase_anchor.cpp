#include "ui/widgets/showcase_anchor.h"

#include "core/i18n/translate.h"
#include "ui/helpers/overlay_layer.h"
#include "ui/theme/animation_policy.h"
#include "ui/theme/theme_scope.h"
#include "ui/widgets/w_pressable.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace strovane {

namespace {

QColor alpha(QColor c, double a) {
    c.setAlphaF(static_cast<float>(a));
    return c;
}

QColor over(const QColor& top, const QColor& base) {
    const double a = top.alphaF();
    return QColor::fromRgbF(static_cast<float>(top.redF() * a + base.redF() * (1 - a)),
                            static_cast<float>(top.greenF() * a + base.greenF() * (1 - a)),
                            static_cast<float>(top.blueF() * a + base.blueF() * (1 - a)));
}

// The callout's close action: brand-coloured caption, a light wash under the pointer.
class CalloutAction : public WPressable {
public:
    CalloutAction(QString label, std::function<void()> onTap, QWidget* parent)
        : WPressable(parent), label_(std::move(label)), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("callout_action"));
        connect(this, &WPressable::hoverChanged, this, [this] { update(); });
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(WTextStyle{13, 600, 1.35}.font());
        return QSize(fm.horizontalAdvance(label_) + 24, fm.height() + 16);
    }

protected:
    void activate() override {
        if (onTap_)
            onTap_();
    }
    void paintEvent(QPaintEvent*) override {
        const QColor color = appTheme(this).colors.textBrand;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isHovered()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 6, 6);
            p.fillPath(path, alpha(color, 0.08));
        }
        p.setFont(WTextStyle{13, 600, 1.35}.font());
        p.setPen(color);
        p.drawText(rect(), Qt::AlignCenter, label_);
    }

private:
    QString label_;
    std::function<void()> onTap_;
};

} // namespace

PortalCallout::PortalCallout(Config config, QWidget* parent) : QWidget(parent), config_(std::move(config)) {
    setObjectName(QStringLiteral("portal_callout"));
    setAttribute(Qt::WA_TranslucentBackground);
    const auto side = config_.arrowSide;
    auto pad = [side](CalloutArrowSide s) {
        return side == s ? 20 : 12;
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(pad(CalloutArrowSide::left), pad(CalloutArrowSide::top), pad(CalloutArrowSide::right),
                               pad(CalloutArrowSide::bottom));
    column->setSpacing(8);
    auto* message = new QLabel(config_.message, this);
    message->setObjectName(QStringLiteral("callout_message"));
    message->setWordWrap(true);
    message->setFont(WTextStyle{13, 400, 1.4}.font());
    const int horizontal = pad(CalloutArrowSide::left) + pad(CalloutArrowSide::right);
    const int textWidth = QFontMetrics(message->font()).horizontalAdvance(config_.message);
    message->setFixedWidth(std::min(textWidth + 2, config_.maxWidth - horizontal));
    column->addWidget(message);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    action_ = new CalloutAction(config_.actionLabel, config_.onAction, this);
    row->addWidget(action_);
    column->addLayout(row);
    opacity_ = new QGraphicsOpacityEffect(this);
    opacity_->setOpacity(0);
    setGraphicsEffect(opacity_);
    adjustSize();
    setFixedSize(std::max(sizeHint().width(), action_->sizeHint().width() + horizontal), sizeHint().height());
    Clock& clock = config_.clock ? *config_.clock : Clock::system();
    QPointer<PortalCallout> self(this);
    entrance_ = clock.schedule(config_.entranceDelay, [self] {
        if (!self)
            return;
        if (!AnimationPolicy::animationsEnabled()) {
            self->setFade(1);
            return;
        }
        auto* animation = new QVariantAnimation(self);
        animation->setDuration(300);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation, &QVariantAnimation::valueChanged, self,
                [raw = self.data()](const QVariant& v) { raw->setFade(v.toDouble()); });
        self->animation_ = animation;
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

PortalCallout::~PortalCallout() {
    if (entrance_)
        entrance_->cancel();
}

void PortalCallout::setFade(double value) {
    fade_ = value;
    opacity_->setOpacity(value);
    if (!placed_)
        return;
    const int d = static_cast<int>((1 - value) * 20);
    QPoint shift;
    switch (config_.arrowSide) {
    case CalloutArrowSide::left:
        shift = {-d, 0};
        break;
    case CalloutArrowSide::right:
        shift = {d, 0};
        break;
    case CalloutArrowSide::top:
        shift = {0, -d};
        break;
    case CalloutArrowSide::bottom:
        shift = {0, d};
        break;
    }
    move(restPos_ + shift);
}

double PortalCallout::clampArrowCenter(std::optional<double> center, double extent) {
    const double c = center.value_or(extent / 2);
    return std::max(15.0, std::min(c, extent - 15));
}

void PortalCallout::setArrowCenter(std::optional<double> center) {
    arrowCenter_ = center;
    update();
}

double PortalCallout::arrowCenterDrawn() const {
    const bool vertical = config_.arrowSide == CalloutArrowSide::left || config_.arrowSide == CalloutArrowSide::right;
    return clampArrowCenter(arrowCenter_, vertical ? height() : width());
}

void PortalCallout::paintEvent(QPaintEvent*) {
    const WSemanticColors& c = appTheme(this).colors;
    const double w = width(), h = height();
    const double a = kArrowDepth;
    QRectF body;
    switch (config_.arrowSide) {
    case CalloutArrowSide::left:
        body = QRectF(a, 0, w - a, h);
        break;
    case CalloutArrowSide::right:
        body = QRectF(0, 0, w - a, h);
        break;
    case CalloutArrowSide::top:
        body = QRectF(0, a, w, h - a);
        break;
    case CalloutArrowSide::bottom:
        body = QRectF(0, 0, w, h - a);
        break;
    }
    const double m = arrowCenterDrawn();
    QPolygonF arrow;
    switch (config_.arrowSide) {
    case CalloutArrowSide::left:
        arrow << QPointF(0, m) << QPointF(a, m - 7) << QPointF(a, m + 7);
        break;
    case CalloutArrowSide::right:
        arrow << QPointF(w, m) << QPointF(w - a, m - 7) << QPointF(w - a, m + 7);
        break;
    case CalloutArrowSide::top:
        arrow << QPointF(m, 0) << QPointF(m - 7, a) << QPointF(m + 7, a);
        break;
    case CalloutArrowSide::bottom:
        arrow << QPointF(m, h) << QPointF(m - 7, h - a) << QPointF(m + 7, h - a);
        break;
    }
    QPainterPath rounded;
    rounded.addRoundedRect(body.adjusted(1, 1, -1, -1), 8, 8);
    QPainterPath tip;
    tip.addPolygon(arrow);
    tip.closeSubpath();
    const QPainterPath path = rounded.united(tip).simplified();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, over(alpha(c.textBrand, 0.06), c.surface));
    p.setPen(QPen(alpha(c.textBrand, 0.3), 1));
    p.drawPath(path);
    p.setPen(c.textPrimary);
}

ShowcaseAnchor* ShowcaseAnchor::attach(QWidget* child, Config config) {
    return new ShowcaseAnchor(child, std::move(config));
}

ShowcaseAnchor::ShowcaseAnchor(QWidget* child, Config config)
    : QObject(child), child_(child), config_(std::move(config)) {
    child->installEventFilter(this);
    if (config_.registry)
        config_.registry->attach(config_.id, this);
    refreshShowcase();
}

ShowcaseAnchor::~ShowcaseAnchor() {
    if (config_.registry)
        config_.registry->detach(config_.id, this);
    if (callout_)
        callout_->deleteLater();
}

void ShowcaseAnchor::refreshShowcase() {
    if (!child_)
        return;
    const bool visible = config_.registry && child_->isVisible() && config_.registry->isVisibleFor(config_.id, this);
    if (!visible) {
        if (callout_) {
            callout_->hide();
            callout_->deleteLater();
        }
        callout_ = nullptr;
        return;
    }
    if (callout_) {
        place();
        return;
    }
    OverlayLayer* layer = OverlayLayer::of(child_);
    if (!layer)
        return;
    auto* registry = config_.registry;
    const ShowcaseId id = config_.id;
    auto* callout = new PortalCallout({config_.message, Translate(QStringLiteral("lblClose")),
                                       [registry, id] { registry->complete(id); }, config_.maxWidth,
                                       std::chrono::milliseconds(300), config_.arrowSide, config_.clock});
    layer->addPopup(callout);
    if (auto* message = callout->findChild<QLabel*>(QStringLiteral("callout_message")))
        message->setStyleSheet(QStringLiteral("color:%1;").arg(appTheme(child_).colors.textPrimary.name()));
    callout_ = callout;
    place();
    callout->show();
}

void ShowcaseAnchor::place() {
    if (!callout_ || !child_)
        return;
    OverlayLayer* layer = OverlayLayer::of(child_);
    const QPoint origin = layer->mapFrom(child_, QPoint(0, 0));
    const QRectF overlay(-QPointF(origin), QSizeF(layer->window()->size()));
    const CalloutPlacement placed =
        placeCallout(config_.arrowSide, QSizeF(callout_->size()), QSizeF(child_->size()), overlay);
    callout_->restPos_ = origin + placed.offset.toPoint();
    callout_->placed_ = true;
    callout_->setArrowCenter(placed.arrowCenter);
    callout_->setFade(callout_->fade());
    callout_->raise();
}

bool ShowcaseAnchor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == child_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            place();
            break;
        case QEvent::Show:
        case QEvent::Hide:
            // Shown or hidden in the middle of a layout: ask again once it is done.
            if (!refreshQueued_) {
                refreshQueued_ = true;
                QTimer::singleShot(0, this, [this] {
                    refreshQueued_ = false;
                    refreshShowcase();
                });
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace strovane
