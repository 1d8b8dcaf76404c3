#include "core/theme/semantic_colors.h"

namespace strovane {

WSemanticColors darkBlueColors() {
    return WSemanticColors{
#define STROVANE_SEMANTIC_DARK(name, dark, light) QColor::fromRgba(dark),
        STROVANE_SEMANTIC_COLORS(STROVANE_SEMANTIC_DARK)
#undef STROVANE_SEMANTIC_DARK
    };
}

WSemanticColors lightColors() {
    return WSemanticColors{
#define STROVANE_SEMANTIC_LIGHT(name, dark, light) QColor::fromRgba(light),
        STROVANE_SEMANTIC_COLORS(STROVANE_SEMANTIC_LIGHT)
#undef STROVANE_SEMANTIC_LIGHT
    };
}

size_t qHash(const WSemanticColors& colors, size_t seed) {
    QtPrivate::QHashCombine combine;
#define STROVANE_SEMANTIC_HASH(name, dark, light) seed = combine(seed, colors.name.rgba());
    STROVANE_SEMANTIC_COLORS(STROVANE_SEMANTIC_HASH)
#undef STROVANE_SEMANTIC_HASH
    return seed;
}

} // namespace strovane
