#include "ui/widgets/w_icon_button.h"

#include "core/i18n/translate.h"
#include "ui/theme/animation_policy.h"
#include "ui/theme/theme_scope.h"
#include "ui/widgets/w_tooltip.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

namespace strovane {
namespace {

QColor withOpacity(QColor c, double opacity) {
    c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
    return c;
}

} // namespace

WIconButton::WIconButton(Config config, QWidget* parent) : WPressable(parent), config_(std::move(config)) {
    setObjectName(QStringLiteral("w_icon_button"));
    setActive(static_cast<bool>(config_.onPressed));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    WTooltip::attach(this, {config_.tooltip,
                            {},
                            std::chrono::milliseconds(500),
                            std::chrono::milliseconds(200),
                            WTooltipPlacement::above,
                            nullptr});
}

void WIconButton::setOnPressed(std::function<void()> onPressed) {
    config_.onPressed = std::move(onPressed);
    setActive(static_cast<bool>(config_.onPressed));
}

void WIconButton::setTooltipText(const QString& text) {
    config_.tooltip = text;
    if (WTooltip* tip = WTooltip::of(this))
        tip->setMessage(text);
    else
        WTooltip::attach(this, {text,
                                {},
                                std::chrono::milliseconds(500),
                                std::chrono::milliseconds(200),
                                WTooltipPlacement::above,
                                nullptr});
}

std::optional<QColor> WIconButton::getEffectiveColor(bool hovered) const {
    if (!config_.onPressed)
        return std::nullopt;
    if (config_.color)
        return hovered ? *config_.color : withOpacity(*config_.color, 0.8);
    if (hovered)
        return appTheme(this).colors.textStrong;
    return std::nullopt;
}

QColor WIconButton::hoverBackground() const {
    return config_.color ? withOpacity(*config_.color, 0.2) : appTheme(this).colors.fillHover;
}

QColor WIconButton::drawnColor() const {
    const WSemanticColors& c = appTheme(this).colors;
    if (!config_.onPressed)
        return c.textDisabled;
    return getEffectiveColor(isHovered()).value_or(c.iconPrimary);
}

QSize WIconButton::sizeHint() const {
    // Compact density: the glyph with 8 pixels round it, at least 32 pixels.
    const int side = std::max(32, config_.iconSize + 16);
    return QSize(side, side);
}

void WIconButton::activate() {
    if (config_.onPressed) {
        auto action = config_.onPressed;
        action();
    }
}

void WIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = (16.0 + config_.iconSize) / 2.0;
    const QPointF centre = QRectF(rect()).center();
    if (isActive() && isHovered()) {
        p.setPen(Qt::NoPen);
        p.setBrush(hoverBackground());
        p.drawEllipse(centre, radius, radius);
    }
    if (hasFocus()) {
        p.setPen(QPen(appTheme(this).colors.borderFocus, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, radius - 1, radius - 1);
    }
    const QPixmap pm = IconRegistry::pixmap(config_.icon, config_.iconSize, drawnColor(), devicePixelRatioF());
    p.drawPixmap(QPointF(centre.x() - config_.iconSize / 2.0, centre.y() - config_.iconSize / 2.0), pm);
}

WRefreshButton::WRefreshButton(Config config, QWidget* parent) : QWidget(parent), config_(std::move(config)) {
    setObjectName(QStringLiteral("w_refresh_button"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button_ =
        new WIconButton({Translate(QStringLiteral("lblRefresh")), {}, WIcons::refresh, config_.iconSize, {}}, this);
    layout->addWidget(button_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    sync();
}

int WRefreshButton::spinnerSide(int iconSize) {
    return std::clamp(iconSize - 2, 10, 24);
}

void WRefreshButton::setDisabled(bool disabled) {
    config_.disabled = disabled;
    sync();
}

void WRefreshButton::sync() {
    if (refreshing_ || config_.disabled) {
        button_->setOnPressed({});
    } else {
        QPointer<WRefreshButton> self(this);
        button_->setOnPressed([self] {
            if (self)
                self->handlePress();
        });
    }
    // While refreshing the glyph gives way to the spinner drawn over it.
    button_->setVisible(!refreshing_);
    if (refreshing_ && AnimationPolicy::animationsEnabled()) {
        if (!spin_) {
            spin_ = new QVariantAnimation(this);
            spin_->setStartValue(0.0);
            spin_->setEndValue(360.0);
            spin_->setDuration(1000);
            spin_->setLoopCount(-1);
            connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
                angle_ = v.toDouble();
                update();
            });
        }
        spin_->start();
    } else if (spin_) {
        spin_->stop();
    }
    update();
}

QCoro::Task<void> WRefreshButton::handlePress() {
    if (refreshing_ || !config_.onRefresh)
        co_return;
    QPointer<WRefreshButton> self(this);
    refreshing_ = true;
    sync();
    std::exception_ptr failure;
    try {
        auto refresh = config_.onRefresh;
        co_await refresh();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        refreshing_ = false;
        sync();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QSize WRefreshButton::sizeHint() const {
    return button_->sizeHint();
}

void WRefreshButton::paintEvent(QPaintEvent*) {
    if (!refreshing_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = spinnerSide(config_.iconSize);
    const QRectF box(QRectF(rect()).center() - QPointF(side / 2.0, side / 2.0), QSizeF(side, side));
    p.setPen(QPen(appTheme(this).colors.textPrimary, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(box.adjusted(1, 1, -1, -1), static_cast<int>(-angle_ * 16), 270 * 16);
}

} // namespace strovane
