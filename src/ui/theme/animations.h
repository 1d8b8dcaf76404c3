#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>

#include <chrono>

class QVariantAnimation;
class QWidget;

namespace strovane::animations {

// Fades `widget` in over `duration` with `curve`; shown at once while animations are off. The
// opacity effect is removed when done, so the widget is not drawn through a buffer afterwards.
void fadeIn(QWidget* widget, std::chrono::milliseconds duration, QEasingCurve curve = QEasingCurve::OutCubic);

// An opacity that breathes between 1 and `low`, one way taking `period`, while running; stopping
// brings it back to 1 over `settle` (ease out). Without animations it stays at 1.
class Breathing : public QObject {
    Q_OBJECT

public:
    Breathing(double low, std::chrono::milliseconds period, std::chrono::milliseconds settle,
              QObject* parent = nullptr);
    void start();
    void stop();
    bool isRunning() const { return running_; }
    double opacity() const { return opacity_; }

signals:
    void changed();

private:
    void animateTo(double from, double to, std::chrono::milliseconds duration, QEasingCurve curve, int loops);

    double low_;
    std::chrono::milliseconds period_;
    std::chrono::milliseconds settle_;
    double opacity_ = 1.0;
    bool running_ = false;
    QPointer<QVariantAnimation> animation_;
};

} // namespace strovane::animations
