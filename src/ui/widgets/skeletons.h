#pragma once

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace strovane {

// The sweep of a shimmer: a value running 0 to 1 every period, shared by the placeholders that
// follow it. Stands still (at 0.5) while animations are off.
class ShimmerClock : public QObject {
    Q_OBJECT

public:
    explicit ShimmerClock(int periodMs = 1500, QObject* parent = nullptr);
    double value() const { return value_; }
    // The clock of the 1.5-second sweep that the list and avatar placeholders share.
    static ShimmerClock* shared();

signals:
    void ticked();

private:
    double value_ = 0.5;
    QVariantAnimation* animation_ = nullptr;
};

// A list-row placeholder: optional round leading block, three bars (the third a 2.7th of the
// window's width), a small trailing block, under a left-to-right shimmer.
class ListTileShimmer : public QWidget {
    Q_OBJECT

public:
    explicit ListTileShimmer(bool showLeading = true, QWidget* parent = nullptr);
    bool showsLeading() const { return showLeading_; }
    // The blocks drawn, in the tile's coordinates: leading (when shown), three bars, trailing.
    QList<QRectF> blocks() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool showLeading_;
};

// A round placeholder of an avatar.
class AvatarSkeleton : public QWidget {
    Q_OBJECT

public:
    explicit AvatarSkeleton(int diameter, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(diameter_, diameter_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int diameter_;
};

// A sized block whose highlight band the caller's sweep moves across it.
class ShimmerSkeleton : public QWidget {
    Q_OBJECT

public:
    enum class Shape { rectangle, circle };
    ShimmerSkeleton(ShimmerClock* sweep, int width, int height, double radius = 5, Shape shape = Shape::rectangle,
                    QWidget* parent = nullptr);
    // The band's horizontal shift in block widths for a sweep value: from -1.5 to 1.5.
    static double bandShift(double value) { return 3 * value - 1.5; }
    QSize sizeHint() const override { return QSize(width_, height_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<ShimmerClock> sweep_;
    int width_;
    int height_;
    double radius_;
    Shape shape_;
};

// The centred loading mark: a 70-pixel progress ring in the primary colour.
class CustomLoadingWidget : public QWidget {
    Q_OBJECT

public:
    explicit CustomLoadingWidget(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(70, 70); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace strovane
