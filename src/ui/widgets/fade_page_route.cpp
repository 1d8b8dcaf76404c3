#include "ui/widgets/fade_page_route.h"

#include "core/theme/theme_helper.h"
#include "ui/helpers/overlay_layer.h"
#include "ui/theme/animation_policy.h"
#include "ui/theme/theme_scope.h"
#include "ui/widgets/desktop_form_helper.h"

#include <QCoro/QCoroSignal>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace strovane {

namespace {
// Carries the route's result to the awaiting coroutine, even when the window goes first.
class RouteOutcome : public QObject {
    Q_OBJECT
signals:
    void decided(std::optional<QVariant> result);
};
} // namespace

QColor FadePageRoute::barrierColor(const QWidget* context) {
    return ThemeHelper::getBarrierColor(themeDataOf(context).brightness);
}

FormDialog* FadePageRoute::current(QWidget* context) {
    if (!context)
        return nullptr;
    const auto routes = context->window()->findChildren<FormDialog*>(QStringLiteral("fade_page_route"));
    for (auto it = routes.rbegin(); it != routes.rend(); ++it)
        if ((*it)->isVisible())
            return *it;
    return nullptr;
}

QCoro::Task<std::optional<QVariant>> FadePageRoute::push(QWidget* context) {
    OverlayLayer* layer = OverlayLayer::of(context);
    auto* route = new FormDialog(layer->window(), barrierColor(context), false);
    route->setObjectName(QStringLiteral("fade_page_route"));
    route->setCardSizer([](QSize window) { return QRect(QPoint(0, 0), window); });
    route->column()->setContentsMargins(0, 0, 0, 0);
    route->column()->addWidget(page_);
    RouteOutcome outcome;
    QObject::connect(route, &FormDialog::finished, &outcome, &RouteOutcome::decided);
    layer->addDialog(route);
    if (AnimationPolicy::animationsEnabled() && transitionMs_ > 1) {
        auto* effect = new QGraphicsOpacityEffect(route);
        effect->setOpacity(0);
        route->setGraphicsEffect(effect);
        auto* fade = new QPropertyAnimation(effect, "opacity", route);
        fade->setDuration(transitionMs_);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        // Drawn without the effect once in, so the page is not rendered through a buffer.
        QObject::connect(fade, &QPropertyAnimation::finished, route, [route] { route->setGraphicsEffect(nullptr); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    route->setFocus();
    auto decided = co_await qCoro(&outcome, &RouteOutcome::decided);
    if (!decided)
        co_return std::nullopt;
    co_return std::move(*decided);
}

} // namespace strovane

#include "fade_page_route.moc"
