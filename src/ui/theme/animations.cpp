#include "ui/theme/animations.h"

#include "ui/theme/animation_policy.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <QWidget>

namespace strovane::animations {

void fadeIn(QWidget* widget, std::chrono::milliseconds duration, QEasingCurve curve) {
    if (!widget || !AnimationPolicy::animationsEnabled() || duration.count() <= 1)
        return;
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto* fade = new QVariantAnimation(effect);
    fade->setDuration(static_cast<int>(duration.count()));
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(curve);
    // Curves that overshoot (ease-out-back) are held at full opacity.
    QObject::connect(fade, &QVariantAnimation::valueChanged, effect,
                     [effect](const QVariant& v) { effect->setOpacity(std::clamp(v.toDouble(), 0.0, 1.0)); });
    QPointer<QWidget> target(widget);
    QObject::connect(fade, &QVariantAnimation::finished, widget, [target] {
        if (target)
            target->setGraphicsEffect(nullptr);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

Breathing::Breathing(double low, std::chrono::milliseconds period, std::chrono::milliseconds settle, QObject* parent)
    : QObject(parent), low_(low), period_(period), settle_(settle) {}

void Breathing::animateTo(double from, double to, std::chrono::milliseconds duration, QEasingCurve curve, int loops) {
    if (animation_)
        animation_->stop();
    auto* a = new QVariantAnimation(this);
    a->setDuration(static_cast<int>(duration.count()));
    a->setEasingCurve(curve);
    a->setLoopCount(loops);
    if (loops < 0) {
        // Back and forth: one loop runs down and up again.
        a->setDuration(static_cast<int>(duration.count() * 2));
        a->setKeyValueAt(0, from);
        a->setKeyValueAt(0.5, to);
        a->setKeyValueAt(1, from);
    } else {
        a->setStartValue(from);
        a->setEndValue(to);
    }
    connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        opacity_ = v.toDouble();
        emit changed();
    });
    animation_ = a;
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void Breathing::start() {
    if (running_)
        return;
    running_ = true;
    if (AnimationPolicy::animationsEnabled())
        animateTo(1.0, low_, period_, QEasingCurve::InOutCubic, -1);
}

void Breathing::stop() {
    if (!running_)
        return;
    running_ = false;
    if (AnimationPolicy::animationsEnabled() && opacity_ < 1.0) {
        animateTo(opacity_, 1.0, settle_, QEasingCurve::OutCubic, 1);
    } else {
        if (animation_)
            animation_->stop();
        opacity_ = 1.0;
        emit changed();
    }
}

} // namespace strovane::animations
