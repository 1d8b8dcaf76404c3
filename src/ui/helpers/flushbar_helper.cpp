#include "ui/helpers/flushbar_helper.h"

#include "core/i18n/translate.h"
#include "core/theme/theme_helper.h"
#include "ui/helpers/overlay_layer.h"
#include "ui/helpers/ui_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace strovane {
namespace {

QString rgba(const QColor& color) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

bool matchesEitherBrightness(const QColor& color, QColor (*accessor)(Brightness)) {
    return color.rgba() == accessor(Brightness::dark).rgba() || color.rgba() == accessor(Brightness::light).rgba();
}

} // namespace

ToastType FlushbarHelper::toastTypeOf(const QColor& color) {
    if (!color.isValid())
        return ToastType::info;
    if (matchesEitherBrightness(color, &ThemeHelper::getSuccessColor))
        return ToastType::success;
    if (matchesEitherBrightness(color, &ThemeHelper::getErrorColor))
        return ToastType::error;
    if (matchesEitherBrightness(color, &ThemeHelper::getWarningColor))
        return ToastType::warning;
    return ToastType::info;
}

QString FlushbarHelper::titleKeyOf(ToastType type) {
    switch (type) {
    case ToastType::success:
        return QStringLiteral("lblSuccess");
    case ToastType::error:
        return QStringLiteral("lblError");
    case ToastType::warning:
    case ToastType::caution:
        return QStringLiteral("lblWarning");
    case ToastType::info:
        break;
    }
    return QString();
}

void FlushbarHelper::showFlushbar(QWidget* context, const QString& message, const QColor& color,
                                  const FlushbarOptions& options) {
    OverlayLayer* layer = OverlayLayer::of(context);
    if (!layer)
        return;
    const Brightness brightness = brightnessOf(layer->window());
    const ToastType type = options.toastType.value_or(toastTypeOf(color));
    QColor accent = color;
    if (!accent.isValid()) {
        accent = type == ToastType::success ? ThemeHelper::getSuccessColor(brightness)
                 : type == ToastType::error ? ThemeHelper::getErrorColor(brightness)
                 : type == ToastType::info  ? ThemeHelper::getInformationColor(brightness)
                                            : ThemeHelper::getWarningColor(brightness);
    }

    auto* toast = new QFrame;
    toast->setObjectName(QStringLiteral("strovaneFlushbar"));
    toast->setAttribute(Qt::WA_StyledBackground);
    const QColor background = QColor::fromRgba(brightness == Brightness::dark ? 0xFF202020 : 0xFFFFFFFF);
    toast->setStyleSheet(
        QStringLiteral("QFrame#strovaneFlushbar { background: %1; border: 1px solid %2; border-left: 4px solid %3;"
                       " border-radius: 6px; }"
                       "QLabel { color: %4; font-family: '%5'; background: transparent; border: none; }")
            .arg(rgba(background), rgba(ThemeHelper::getBorderColor(brightness)), rgba(accent),
                 rgba(ThemeHelper::getDesktopTextColor(brightness)), QLatin1String(kUiFontFamily)));

    auto* layout = new QVBoxLayout(toast);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(2);
    const QString titleKey = options.title.isEmpty() ? titleKeyOf(type) : options.title;
    if (options.showTitle && !titleKey.isEmpty()) {
        auto* title = new QLabel(Translate(titleKey), toast);
        title->setObjectName(QStringLiteral("flushbarTitle"));
        title->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
        layout->addWidget(title);
    }
    auto* text = new QLabel(Translate(message), toast);
    text->setObjectName(QStringLiteral("flushbarMessage"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("font-size: 13px;"));
    layout->addWidget(text);

    layer->showToast(toast);
    // The timer belongs to the toast, so a toast dropped early takes its timer with it.
    QTimer::singleShot(options.duration, toast, [toast] {
        toast->hide();
        toast->deleteLater();
    });
}

} // namespace strovane
