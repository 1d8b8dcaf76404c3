#include "ui/widgets/callout_placement.h"

#include <gtest/gtest.h>

namespace strovane {
namespace {

TEST(CalloutPlacement, SidesMarginsAndArrowCentre) {
    struct Case {
        const char* name;
        CalloutArrowSide side;
        QSizeF callout;
        QSizeF target;
        QRectF overlay; // in the target's coordinates
        QPointF offset;
        double arrow;
    };
    const Case cases[] = {
        // A target of width 100 at the overlay's left edge: the callout keeps its 8-pixel margin.
        {"top at left edge", CalloutArrowSide::top, {200, 80}, {100, 30}, {0, 0, 1000, 800}, {8, 38}, 42},
        {"bottom centred", CalloutArrowSide::bottom, {200, 80}, {100, 30}, {-400, -300, 1000, 800}, {-50, -88}, 100},
        // Wider than the room: placed at the left margin, not centred.
        {"too wide", CalloutArrowSide::top, {990, 80}, {100, 30}, {-400, -300, 1000, 800}, {-392, 38}, 442},
        {"right arrow", CalloutArrowSide::right, {200, 80}, {100, 30}, {-400, -300, 1000, 800}, {-208, -25}, 40},
        {"left arrow at top", CalloutArrowSide::left, {200, 80}, {100, 30}, {-400, 0, 1000, 800}, {108, 8}, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const CalloutPlacement p = placeCallout(k.side, k.callout, k.target, k.overlay);
        EXPECT_EQ(p.offset, k.offset);
        EXPECT_DOUBLE_EQ(p.arrowCenter, k.arrow);
    }
}

} // namespace
} // namespace strovane
