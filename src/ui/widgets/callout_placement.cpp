#include "ui/widgets/callout_placement.h"

#include <algorithm>

namespace strovane {
namespace {

constexpr double kGap = 8;

double clampLowerWins(double value, double low, double high) {
    return std::max(low, std::min(value, high));
}

} // namespace

CalloutPlacement placeCallout(CalloutArrowSide side, QSizeF callout, QSizeF target, const QRectF& overlay) {
    if (side == CalloutArrowSide::top || side == CalloutArrowSide::bottom) {
        const double centre = target.width() / 2;
        const double x = clampLowerWins(centre - callout.width() / 2, overlay.left() + kGap,
                                        overlay.right() - callout.width() - kGap);
        const double y = side == CalloutArrowSide::top ? target.height() + kGap : -kGap - callout.height();
        return {QPointF(x, y), centre - x};
    }
    const double centre = target.height() / 2;
    const double y =
        clampLowerWins(centre - callout.height() / 2, overlay.top() + kGap, overlay.bottom() - callout.height() - kGap);
    const double x = side == CalloutArrowSide::right ? -kGap - callout.width() : target.width() + kGap;
    return {QPointF(x, y), centre - y};
}

} // namespace strovane
