#include "app/window_mode.h"

#include "core/helpers/string_helper.h"

#include <QJsonObject>

#include <cmath>

namespace strovane {

WindowMode selectWindowMode(const QStringList& arguments) {
    if (arguments.isEmpty() || arguments.first() != QLatin1String("multi_window"))
        return WindowMode::Main;
    const QString json = arguments.size() >= 3 ? arguments.at(2) : QString();
    // Anything that is not a JSON object (a list, plain text, broken JSON) carries no kind.
    const QJsonObject object = StringHelper::jsonDecodeSafe(json).toObject();
    // Any member may carry the kind, not only "args1".
    bool quickAccess = false;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue v = it.value();
        if (v == QLatin1String("telemetry_monitor"))
            return WindowMode::TelemetryMonitor;
        if (v == QLatin1String("create_sub_window"))
            quickAccess = true;
    }
    return quickAccess ? WindowMode::QuickAccess : WindowMode::BareSecondary;
}

QSize initialWindowSize(std::optional<double> storedWidth, std::optional<double> storedHeight,
                        std::optional<QSize> focusedMonitor) {
    const double width = storedWidth.value_or(MainWindowGeometry::defaultWidth);
    const double height = storedHeight.value_or(MainWindowGeometry::defaultHeight);
    if (focusedMonitor && (width > focusedMonitor->width() || height > focusedMonitor->height()))
        return *focusedMonitor;
    return QSize(static_cast<int>(std::round(width)), static_cast<int>(std::round(height)));
}

} // namespace strovane
