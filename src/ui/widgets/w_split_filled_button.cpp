#include "ui/widgets/w_split_filled_button.h"

#include "ui/theme/animation_policy.h"
#include "ui/theme/theme_scope.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace strovane {
namespace {

ButtonStyle withRadius(ButtonStyle s, CornerRadii radius) {
    s.radius = radius;
    return s;
}

} // namespace

WSplitFilledButton::WSplitFilledButton(Config config, QWidget* parent) : QWidget(parent), config_(std::move(config)) {
    setObjectName(QStringLiteral("w_split_filled_button"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    main_ = new WStyledButton(
        [](const QWidget* w) {
            return withRadius(themeDataOf(w).filledButton, CornerRadii{6, 0, 6, 0});
        },
        ButtonContent{config_.label, std::nullopt, false, true},
        config_.enabled ? config_.onPressed : std::function<void()>(), this);
    main_->setObjectName(QStringLiteral("split_main"));
    layout->addWidget(main_);

    WPopupMenu::Config menu;
    menu.items = config_.items;
    menu.icon = config_.menuIcon;
    menu.iconSize = 16;
    menu.enabled = config_.enabled;
    menu.hoverEffect = false;
    menu.color = QColor::fromRgba(0xFFFFFFFF);
    menu.frameStyle = [](const QWidget* w) {
        ButtonStyle s = withRadius(themeDataOf(w).filledButton, CornerRadii{0, 6, 0, 6});
        s.padding = QMargins();
        return s;
    };
    menu_ = new WPopupMenu(std::move(menu), this);
    menu_->setObjectName(QStringLiteral("split_menu"));
    layout->addWidget(menu_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor WSplitFilledButton::dividerBackground() const {
    const WidgetStates s = config_.enabled ? WidgetStates(WidgetState::selected) : WidgetStates(WidgetState::disabled);
    return themeDataOf(this).filledButton.background.resolve(s).value_or(Qt::transparent);
}

void WSplitFilledButton::resizeEvent(QResizeEvent* event) {
    // The menu half is a square of the main part's height; the menu's left edge lines up with
    // the main part.
    const int h = main_->sizeHint().height();
    auto cfg = menu_->config();
    cfg.fixedSide = h;
    cfg.offset = QPoint(-main_->width() - 1, 2);
    menu_->setConfig(cfg);
    QWidget::resizeEvent(event);
}

void WSplitFilledButton::paintEvent(QPaintEvent*) {
    // The 1-pixel gap between the parts is the divider: the background colour with a light line,
    // indented by a pixel at both ends.
    QPainter p(this);
    const int x = main_->geometry().right() + 1;
    p.fillRect(QRect(x, 0, 1, main_->height()), dividerBackground());
    p.fillRect(QRect(x, 1, 1, std::max(0, main_->height() - 2)), QColor::fromRgba(0x47FFFFFF));
}

WFieldSuffixToggleButtons::WFieldSuffixToggleButtons(Config config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)) {
    setObjectName(QStringLiteral("w_field_suffix_toggle"));
    setMouseTracking(true);
    setFocusPolicy(config_.onPressed ? Qt::StrongFocus : Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void WFieldSuffixToggleButtons::setSelected(QList<bool> isSelected) {
    config_.isSelected = std::move(isSelected);
    update();
}

int WFieldSuffixToggleButtons::segmentWidth(int index) const {
    const QFontMetrics fm(WTextStyle{12, 600, 1.3}.font());
    return fm.horizontalAdvance(config_.children.value(index)) + 20;
}

QSize WFieldSuffixToggleButtons::sizeHint() const {
    int w = 2;
    for (int i = 0; i < config_.children.size(); ++i)
        w += segmentWidth(i);
    return QSize(w, 36);
}

QRect WFieldSuffixToggleButtons::segmentRect(int index) const {
    int x = 1;
    for (int i = 0; i < index; ++i)
        x += segmentWidth(i);
    return QRect(x, 1, segmentWidth(index), height() - 2);
}

CornerRadii WFieldSuffixToggleButtons::backgroundRadii(int index) const {
    const double r = config_.borderRadius;
    const bool last = index == config_.children.size() - 1;
    return last ? CornerRadii{0, r, 0, r} : CornerRadii{};
}

CornerRadii WFieldSuffixToggleButtons::inkRadii(int index) const {
    const double r = config_.borderRadius;
    CornerRadii radii;
    if (index == 0)
        radii.topLeft = radii.bottomLeft = r;
    if (index == config_.children.size() - 1)
        radii.topRight = radii.bottomRight = r;
    return radii;
}

int WFieldSuffixToggleButtons::segmentAt(QPoint pos) const {
    for (int i = 0; i < config_.children.size(); ++i) {
        if (segmentRect(i).contains(pos))
            return i;
    }
    return -1;
}

void WFieldSuffixToggleButtons::paintEvent(QPaintEvent*) {
    const WSemanticColors& c = appTheme(this).colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(WTextStyle{12, 600, 1.3}.font());
    for (int i = 0; i < config_.children.size(); ++i) {
        const QRect r = segmentRect(i);
        const bool selected = config_.isSelected.value(i, false);
        p.fillPath(roundedPath(r, backgroundRadii(i)), selected ? c.fillBrandSubtle : c.surfaceTile);
        if (config_.onPressed && (hovered_ == i || (hasFocus() && focusIndex_ == i)))
            p.fillPath(roundedPath(r, inkRadii(i)), c.overlayHover);
        p.setPen(c.textBrand);
        p.drawText(r, Qt::AlignCenter, config_.children.at(i));
    }
}

void WFieldSuffixToggleButtons::mouseMoveEvent(QMouseEvent* event) {
    const int i = config_.onPressed ? segmentAt(event->position().toPoint()) : -1;
    if (i != hovered_) {
        hovered_ = i;
        setCursor(i >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void WFieldSuffixToggleButtons::leaveEvent(QEvent*) {
    hovered_ = -1;
    update();
}

void WFieldSuffixToggleButtons::mouseReleaseEvent(QMouseEvent* event) {
    const int i = segmentAt(event->position().toPoint());
    if (i >= 0 && config_.onPressed && event->button() == Qt::LeftButton) {
        focusIndex_ = i;
        auto action = config_.onPressed;
        action(i);
    }
}

void WFieldSuffixToggleButtons::keyPressEvent(QKeyEvent* event) {
    const int n = static_cast<int>(config_.children.size());
    if (!config_.onPressed || n == 0)
        return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Left:
        focusIndex_ = std::max(0, focusIndex_ - 1);
        update();
        return;
    case Qt::Key_Right:
        focusIndex_ = std::min(n - 1, focusIndex_ + 1);
        update();
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        auto action = config_.onPressed;
        action(focusIndex_);
        return;
    }
    default:
        QWidget::keyPressEvent(event);
    }
}

GlowPulseOnEnable::GlowPulseOnEnable(QWidget* child, bool enabled, double borderRadius, QWidget* parent)
    : QWidget(parent), child_(child), enabled_(enabled), radius_(borderRadius) {
    setObjectName(QStringLiteral("glow_pulse_on_enable"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(child);
    // Already enabled: the resting glow without a pulse.
    if (enabled_)
        c_ = 1;
}

void GlowPulseOnEnable::setControllerValue(double value) {
    c_ = value;
    update();
}

double GlowPulseOnEnable::eased() const {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.2, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    return curve.valueForProgress(c_);
}

void GlowPulseOnEnable::setEnabledFlag(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (animation_) {
        animation_->stop();
        animation_->deleteLater();
        animation_ = nullptr;
    }
    if (!enabled) {
        setControllerValue(0);
        return;
    }
    if (!AnimationPolicy::animationsEnabled()) {
        setControllerValue(1);
        return;
    }
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(kPulseMs);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setControllerValue(v.toDouble()); });
    animation_->start();
}

double GlowPulseOnEnable::scaleAt(double t) {
    if (t <= 0.32)
        return 1 + 0.035 * (t / 0.32);
    return 1.035 - 0.035 * ((t - 0.32) / 0.68);
}

std::vector<GlowPulseOnEnable::Shadow> GlowPulseOnEnable::shadowsAt(double t, bool enabled, const QColor& glow) {
    if (!enabled)
        return {};
    const double k = t <= 0.32 ? t / 0.32 : 1 - (t - 0.32) / 0.68;
    auto at = [&glow](double opacity) {
        QColor c = glow;
        c.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
        return c;
    };
    return {Shadow{at(std::min(t * 0.28, 0.28)), QPointF(0, 6), 18, 0}, Shadow{at(0.5 * k), QPointF(0, 10), 26, 0},
            Shadow{at(0.22 * k), QPointF(0, 0), 0, 7 * k}};
}

void GlowPulseOnEnable::paintEvent(QPaintEvent*) {
    const double t = eased();
    const auto shadows = shadowsAt(t, enabled_, appTheme(this).colors.textBrand);
    if (shadows.empty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double scale = scaleAt(t);
    QRectF box = child_->geometry();
    const QPointF centre = box.center();
    box.setSize(box.size() * scale);
    box.moveCenter(centre);
    for (const Shadow& s : shadows) {
        if (s.color.alpha() == 0)
            continue;
        const QRectF r = box.translated(s.offset).adjusted(-s.spread, -s.spread, s.spread, s.spread);
        // A blur drawn as rings that fade outwards.
        const int steps = s.blur > 0 ? 6 : 1;
        for (int i = steps; i >= 1; --i) {
            const double grow = s.blur > 0 ? s.blur / 2.0 * i / steps : 0;
            QColor c = s.color;
            c.setAlphaF(s.color.alphaF() / steps);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(r.adjusted(-grow, -grow, grow, grow), radius_ + grow, radius_ + grow);
        }
    }
}

} // namespace strovane
