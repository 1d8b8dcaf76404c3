#include "core/theme/w_colors.h"

#include <stdexcept>

namespace strovane {
namespace {

WColors::BrightnessSource& source() {
    static WColors::BrightnessSource s;
    return s;
}

} // namespace

void WColors::setMainWindowBrightnessSource(BrightnessSource s) {
    source() = std::move(s);
}

Brightness WColors::mainWindowBrightness() {
    const auto& s = source();
    const std::optional<Brightness> b = s ? s() : std::nullopt;
    if (!b)
        throw std::logic_error("WColors read before the main window exists");
    return *b;
}

#define STROVANE_DEFINE_PALETTE(name, dark, light)                                                                     \
    QColor WColors::name() {                                                                                           \
        return pick(mainWindowBrightness(), dark, light);                                                              \
    }
STROVANE_PALETTE_COLORS(STROVANE_DEFINE_PALETTE)
#undef STROVANE_DEFINE_PALETTE

} // namespace strovane
