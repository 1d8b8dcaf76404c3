#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QVariant>

#include <optional>

class QWidget;

namespace strovane {

class FormDialog;

// A page pushed over the window that fades in over its transition time (callers use 250, 100 or
// 1 ms). Its barrier is the theme's barrier colour (black in the dark theme, white in the light
// one) and a tap on it does not close the page; DesktopFormHelper::pop from inside closes it.
class FadePageRoute {
public:
    FadePageRoute(int transitionMs, QWidget* page) : transitionMs_(transitionMs), page_(page) {}

    int transitionDuration() const { return transitionMs_; }
    // The barrier colour at `context`.
    static QColor barrierColor(const QWidget* context);

    // Shows the page over `context`'s window; the answer is the value it was closed with.
    QCoro::Task<std::optional<QVariant>> push(QWidget* context);
    // The route shown last, while it is open (tests and callers that close it from outside).
    static FormDialog* current(QWidget* context);

private:
    int transitionMs_;
    QWidget* page_;
};

} // namespace strovane
