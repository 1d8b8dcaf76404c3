#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace strovane {

// The side of a tour callout on which its arrow is drawn.
enum class CalloutArrowSide { top, bottom, left, right };

struct CalloutPlacement {
    QPointF offset;     // the callout's top-left corner from the target's top-left corner
    double arrowCenter; // the target's centre along the arrow side, from the callout's start
};

// Places a callout next to its target with a gap of 8 and a margin of 8 from the overlay's edges.
// `overlay` is the overlay's rectangle in the target's coordinates. When the callout is larger than
// the room, the lower bound wins (it keeps its left or top margin).
CalloutPlacement placeCallout(CalloutArrowSide side, QSizeF callout, QSizeF target, const QRectF& overlay);

} // namespace strovane
