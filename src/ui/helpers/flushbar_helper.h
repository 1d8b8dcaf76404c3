#pragma once

#include <QColor>
#include <QString>

#include <chrono>
#include <optional>

class QWidget;

namespace strovane {

enum class ToastType { success, error, warning, caution, info };

struct FlushbarOptions {
    std::chrono::milliseconds duration{2000};
    bool showTitle = true;
    // A translation key or text; empty takes the title of the toast's type.
    QString title;
    // Empty: read from the colour (the theme's success, error or warning colour), else info.
    std::optional<ToastType> toastType;
};

// The program's transient toasts.
class FlushbarHelper {
public:
    // Shows `message` (a translation key or text) in a toast 400 pixels wide at the top right of
    // `context`'s window for `duration`, marked with `color`. A toast still showing in that window
    // is dropped. Success toasts are titled "lblSuccess", errors "lblError", warnings and cautions
    // "lblWarning".
    static void showFlushbar(QWidget* context, const QString& message, const QColor& color,
                             const FlushbarOptions& options = {});

    // The type a toast of this colour has when the caller names none.
    static ToastType toastTypeOf(const QColor& color);
    // The translation key of a type's title; empty for info toasts.
    static QString titleKeyOf(ToastType type);
};

} // namespace strovane
