#include "ui/widgets/skeletons.h"

#include "core/theme/theme_helper.h"
#include "ui/theme/animation_policy.h"
#include "ui/theme/theme_scope.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace strovane {

namespace {

QColor alpha(QColor c, double a) {
    c.setAlphaF(static_cast<float>(a));
    return c;
}

// A brush sweeping a highlight band (35 % to 65 % of the gradient) from left to right over `width`.
QBrush shimmerBrush(const QColor& base, const QColor& highlight, double value, double left, double width) {
    const double start = left + (value * 2 - 1) * width;
    QLinearGradient g(QPointF(start, 0), QPointF(start + width, 0));
    g.setColorAt(0, base);
    g.setColorAt(0.35, highlight);
    g.setColorAt(0.65, highlight);
    g.setColorAt(1, base);
    g.setSpread(QGradient::PadSpread);
    return QBrush(g);
}

} // namespace

ShimmerClock::ShimmerClock(int periodMs, QObject* parent) : QObject(parent) {
    if (!AnimationPolicy::animationsEnabled())
        return;
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(periodMs);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setLoopCount(-1);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        value_ = v.toDouble();
        emit ticked();
    });
    animation_->start();
}

ShimmerClock* ShimmerClock::shared() {
    static QPointer<ShimmerClock> clock;
    if (!clock)
        clock = new ShimmerClock(1500, qApp);
    return clock;
}

ListTileShimmer::ListTileShimmer(bool showLeading, QWidget* parent) : QWidget(parent), showLeading_(showLeading) {
    setObjectName(QStringLiteral("list_tile_shimmer"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(ShimmerClock::shared(), &ShimmerClock::ticked, this, qOverload<>(&QWidget::update));
}

QSize ListTileShimmer::sizeHint() const {
    return QSize(300, 5 + 36 + 5 + 2);
}

QList<QRectF> ListTileShimmer::blocks() const {
    QList<QRectF> out;
    const double h = height();
    double x = 15;
    if (showLeading_) {
        out << QRectF(x, (h - 36) / 2, 36, 36);
        x += 36 + 16;
    }
    const double right = width() - 15 - 30 - 16;
    const double barsHeight = 3 * 8 + 2 * 6;
    double y = (h - barsHeight) / 2;
    const double windowWidth = window() ? window()->width() : width();
    for (int i = 0; i < 3; ++i) {
        const double w = i < 2 ? right - x : std::min(right - x, windowWidth / 2.7);
        out << QRectF(x, y, std::max(0.0, w), 8);
        y += 8 + 6;
    }
    out << QRectF(width() - 15 - 30, (h - 15) / 2, 30, 15);
    return out;
}

void ListTileShimmer::paintEvent(QPaintEvent*) {
    const WSemanticColors& c = appTheme(this).colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QBrush brush =
        shimmerBrush(c.roles().info100(), c.roles().fillBrandHighlight(), ShimmerClock::shared()->value(), 0, width());
    const QList<QRectF> rects = blocks();
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const bool bar = !(showLeading_ && i == 0) && i != rects.size() - 1;
        const double r = bar ? 2 : 25;
        QPainterPath path;
        path.addRoundedRect(rects[i], std::min(r, rects[i].height() / 2), std::min(r, rects[i].height() / 2));
        p.fillPath(path, brush);
    }
}

AvatarSkeleton::AvatarSkeleton(int diameter, QWidget* parent) : QWidget(parent), diameter_(diameter) {
    setObjectName(QStringLiteral("avatar_skeleton"));
    setFixedSize(diameter, diameter);
    connect(ShimmerClock::shared(), &ShimmerClock::ticked, this, qOverload<>(&QWidget::update));
}

void AvatarSkeleton::paintEvent(QPaintEvent*) {
    const bool dark = themeDataOf(this).brightness == Brightness::dark;
    const QColor base = dark ? alpha(Qt::white, 0.13) : alpha(Qt::black, 0.11);
    const QColor highlight = dark ? alpha(Qt::white, 0.25) : alpha(Qt::black, 0.04);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(shimmerBrush(base, highlight, ShimmerClock::shared()->value(), 0, width()));
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

ShimmerSkeleton::ShimmerSkeleton(ShimmerClock* sweep, int width, int height, double radius, Shape shape,
                                 QWidget* parent)
    : QWidget(parent), sweep_(sweep), width_(width), height_(height), radius_(radius), shape_(shape) {
    setObjectName(QStringLiteral("shimmer_skeleton"));
    setFixedSize(width, height);
    if (sweep)
        connect(sweep, &ShimmerClock::ticked, this, qOverload<>(&QWidget::update));
}

void ShimmerSkeleton::paintEvent(QPaintEvent*) {
    const bool dark = themeDataOf(this).brightness == Brightness::dark;
    const QColor background = dark ? QColor(0x232A3A) : QColor(0xE3E6EB);
    const QColor highlight = dark ? QColor(255, 255, 255, 20) : QColor(255, 255, 255, 150);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    if (shape_ == Shape::circle)
        clip.addEllipse(QRectF(rect()));
    else
        clip.addRoundedRect(QRectF(rect()), radius_, radius_);
    p.setClipPath(clip);
    p.fillRect(rect(), background);
    const double shift = bandShift(sweep_ ? sweep_->value() : 0.5) * width();
    QLinearGradient g(QPointF(shift, 0), QPointF(shift + width(), 0));
    g.setColorAt(0, alpha(Qt::white, 0));
    g.setColorAt(0.5, highlight);
    g.setColorAt(1, alpha(Qt::white, 0));
    p.fillRect(QRectF(shift, 0, width(), height()), g);
}

CustomLoadingWidget::CustomLoadingWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("custom_loading"));
    setMinimumSize(70, 70);
    connect(ShimmerClock::shared(), &ShimmerClock::ticked, this, qOverload<>(&QWidget::update));
}

void CustomLoadingWidget::paintEvent(QPaintEvent*) {
    const AppThemeData& t = themeDataOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(width() / 2.0 - 34, height() / 2.0 - 34, 68, 68);
    p.setPen(QPen(alpha(ThemeHelper::getPrimaryColor(t.brightness), 0.2), 2));
    p.drawEllipse(ring);
    p.setPen(QPen(ThemeHelper::getPrimaryColor(t.brightness), 2, Qt::SolidLine, Qt::RoundCap));
    const int start = static_cast<int>(ShimmerClock::shared()->value() * 360 * 16);
    p.drawArc(ring, 90 * 16 - start, -100 * 16);
}

} // namespace strovane
