#pragma once

#include <QColor>
#include <QHashFunctions>

namespace strovane {

// The 89 semantic colours, dark value first, then light (ARGB). A colour given as an opacity keeps
// its rounded alpha; the light barrier is built from opacity 0.7 and keeps the truncated 178.
#define STROVANE_SEMANTIC_COLORS(X)                                                                                    \
    X(brandPrimary, 0xFF0A7FE6, 0xFF0068C3)                                                                            \
    X(accentBrand100, 0xFF01131C, 0xFFE7F7FE)                                                                          \
    X(accentBrand200, 0xFF043E67, 0xFF9DDAFB)                                                                          \
    X(accentBrand300, 0xFF065C98, 0xFF54B6F8)                                                                          \
    X(accentBrand400, 0xFF0A7FE6, 0xFF0068C3)                                                                          \
    X(accentBrand500, 0xFF36A6F7, 0xFF054A7A)                                                                          \
    X(accentBrand600, 0xFF93DBFB, 0xFF022131)                                                                          \
    X(accentDanger100, 0xFF280101, 0xFFFFE0E0)                                                                         \
    X(accentDanger200, 0xFF670404, 0xFFFB9D9D)                                                                         \
    X(accentDanger400, 0xFFD30909, 0xFFFF0101)                                                                         \
    X(accentSuccess100, 0xFF022201, 0xFFE0FFD0)                                                                        \
    X(accentSuccess200, 0xFF046704, 0xFFB5FB9D)                                                                        \
    X(accentSuccess400, 0xFF3FBF08, 0xFF0FB800)                                                                        \
    X(accentWarning100, 0xFF361D02, 0xFFFFEEDB)                                                                        \
    X(accentWarning400, 0xFFE67C0A, 0xFFFF8800)                                                                        \
    X(fillSelected, 0xFF21374F, 0xFFEAF5FF)                                                                            \
    X(fillHover, 0xFF043E67, 0xFF9DDAFB)                                                                               \
    X(fillBrandStrong, 0xFF0A7FE6, 0xFF0068C3)                                                                         \
    X(fillField, 0xFF0C111D, 0xFFF9F9F9)                                                                               \
    X(fillDisabled, 0xFF272E3C, 0xFFE2E2E2)                                                                            \
    X(fillBrandSubtle, 0xFF1A2B40, 0xFFF1F8FE)                                                                         \
    X(fillPressed, 0xFF0C111D, 0xFFF9F9F9)                                                                             \
    X(accentCaution100, 0xFF322C01, 0xFFFFF8D6)                                                                        \
    X(accentCaution200, 0xFF675F04, 0xFFFBF09D)                                                                        \
    X(accentCaution400, 0xFFD7BF09, 0xFFFAD000)                                                                        \
    X(overlayHover, 0x12FFFFFF, 0x0D000000)                                                                            \
    X(accentTeal, 0xFF33CC99, 0xFF33CC99)                                                                              \
    X(accentNotification100, 0xFF3E0061, 0xFFF0D9FC)                                                                   \
    X(accentNotification200, 0xFF6C00A8, 0xFFE2ADFF)                                                                   \
    X(accentNotification400, 0xFF9900EE, 0xFFCA6AFF)                                                                   \
    X(backgroundBase, 0xFF0C111D, 0xFFF9F9F9)                                                                          \
    X(surface, 0xFF161B26, 0xFFFFFFFF)                                                                                 \
    X(fillSubtle, 0xFF1C222E, 0xFFF2F2F2)                                                                              \
    X(fillMuted, 0xFF212835, 0xFFECECEC)                                                                               \
    X(backgroundContent, 0xFF1C222E, 0xFFFAFCFF)                                                                       \
    X(surfaceMenu, 0xFF161B26, 0xFFFFFFFF)                                                                             \
    X(surfaceTile, 0xFF161B26, 0xFFFFFFFF)                                                                             \
    X(backgroundPanel, 0xFF0C111D, 0xFFF9F9F9)                                                                         \
    X(barrier, 0x6604051A, 0xB2424242)                                                                                 \
    X(fillTooltip, 0xFF272E3C, 0xFFE2E2E2)                                                                             \
    X(border100, 0xFF2A2E39, 0xFFF2F2F2)                                                                               \
    X(border200, 0xFF2F3441, 0xFFD9D9D9)                                                                               \
    X(border300, 0xFF383F4E, 0xFF999999)                                                                               \
    X(borderDisabled, 0x12FFFFFF, 0x0D000000)                                                                          \
    X(borderSubtle, 0xFF2A2E39, 0xFFF2F2F2)                                                                            \
    X(borderBrandSubtle, 0x263AA3FF, 0x260068C3)                                                                       \
    X(borderBrand, 0x593AA3FF, 0x590068C3)                                                                             \
    X(borderDanger, 0xFFD30909, 0xFFFF0101)                                                                            \
    X(borderCaution, 0xFFD7BF09, 0xFFFAD000)                                                                           \
    X(borderSuccess, 0xFF3FBF08, 0xFF0FB800)                                                                           \
    X(borderDestructive, 0xFF670404, 0xFFFB9D9D)                                                                       \
    X(borderFocus, 0xFF0A7FE6, 0xFF0068C3)                                                                             \
    X(borderSelected, 0xFF0A7FE6, 0xFF0068C3)                                                                          \
    X(divider, 0xFF2A2E39, 0xFFF2F2F2)                                                                                 \
    X(textPrimary, 0xFFC2C3C6, 0xFF404040)                                                                             \
    X(textSecondary, 0xFF96989D, 0xFF737373)                                                                           \
    X(textTertiary, 0xFF73767D, 0xFF999999)                                                                            \
    X(textStrong, 0xFFFFFFFF, 0xFF0D0D0D)                                                                              \
    X(textDisabled, 0xFF73767D, 0xFF999999)                                                                            \
    X(textInverse, 0xFF0D0D0D, 0xFFFFFFFF)                                                                             \
    X(textBrand, 0xFF3AA3FF, 0xFF0068C3)                                                                               \
    X(textDanger, 0xFFF9766C, 0xFFF04438)                                                                              \
    X(textDestructive, 0xFFD30909, 0xFFFF0101)                                                                         \
    X(textSuccess, 0xFFBCEA8A, 0xFF86CB3C)                                                                             \
    X(textSuccessStrong, 0xFFADFB93, 0xFF043102)                                                                       \
    X(textDangerStrong, 0xFFFB9393, 0xFF530303)                                                                        \
    X(textCaution, 0xFFD7BF09, 0xFFFAD000)                                                                             \
    X(textCautionStrong, 0xFFFBEF93, 0xFF312C02)                                                                       \
    X(textSelected, 0xFF3AA3FF, 0xFF0068C3)                                                                            \
    X(iconBrand, 0xFF0A7FE6, 0xFF0068C3)                                                                               \
    X(iconDanger, 0xFFD30909, 0xFFD30909)                                                                              \
    X(iconCaution, 0xFFD7BF09, 0xFFFAD000)                                                                             \
    X(iconInfo, 0xFF0A7FE6, 0xFF0A7FE6)                                                                                \
    X(iconPrimary, 0xFFC2C3C6, 0xFF404040)                                                                             \
    X(iconSecondary, 0xFF96989D, 0xFF737373)                                                                           \
    X(iconTertiary, 0xFF73767D, 0xFF999999)                                                                            \
    X(iconMuted, 0xFF73767D, 0xFF999999)                                                                               \
    X(iconSuccess, 0xFF3FBF08, 0xFF0FB800)                                                                             \
    X(iconWarning, 0xFFE67C0A, 0xFFFF8800)                                                                             \
    X(fillMenuHover, 0xFF26415D, 0xFFE1F0FF)                                                                           \
    X(fillShimmer, 0xFF2C4A6B, 0xFFD1E9FF)                                                                             \
    X(overlayPressed, 0x1A043E67, 0x1A9DDAFB)                                                                          \
    X(overlayBrandHover, 0xFF101D2F, 0xFFFAFCFF)                                                                       \
    X(overlayDestructiveHover, 0xFFF14D4D, 0xFFB10101)                                                                 \
    X(overlayDangerHover, 0x1A670404, 0x1AFB9D9D)                                                                      \
    X(overlayDangerPressed, 0x1A670404, 0x1AFB9D9D)                                                                    \
    X(accentOrange, 0xFFFF7717, 0xFFFF7717)                                                                            \
    X(accentCrimson, 0xFFFF1131, 0xFFFF1131)                                                                           \
    X(accentOnboarding, 0xFF1DD3B0, 0xFF1DD3B0)

// The named colours every view of the program paints with. Two sets exist: darkBlueColors() and
// lightColors(); views read the set of the theme in force (appTheme(widget).colors).
struct WSemanticColors {
#define STROVANE_SEMANTIC_FIELD(name, dark, light) QColor name;
    STROVANE_SEMANTIC_COLORS(STROVANE_SEMANTIC_FIELD)
#undef STROVANE_SEMANTIC_FIELD

    friend bool operator==(const WSemanticColors&, const WSemanticColors&) = default;

    // The shorter role names some screens use for the same colours. Three names mean a different
    // colour there than the field of the same name: overlayHover (the brand hover overlay),
    // accentTeal (the onboarding accent) and borderSubtle (the disabled border); hover is the
    // field overlayHover.
    struct Roles;
    Roles roles() const;
};

struct WSemanticColors::Roles {
    const WSemanticColors& c;
    QColor brand() const { return c.brandPrimary; }
    QColor brand100() const { return c.accentBrand100; }
    QColor brand200() const { return c.accentBrand200; }
    QColor brand300() const { return c.accentBrand300; }
    QColor brand400() const { return c.accentBrand400; }
    QColor brand500() const { return c.accentBrand500; }
    QColor brand600() const { return c.accentBrand600; }
    QColor danger100() const { return c.accentDanger100; }
    QColor danger() const { return c.accentDanger400; }
    QColor success100() const { return c.accentSuccess100; }
    QColor success() const { return c.accentSuccess400; }
    QColor warning100() const { return c.accentWarning100; }
    QColor warning() const { return c.accentWarning400; }
    QColor info100() const { return c.fillSelected; }
    QColor info200() const { return c.fillHover; }
    QColor fieldFill() const { return c.fillField; }
    QColor disabledFill() const { return c.fillDisabled; }
    QColor secondaryFill() const { return c.fillBrandSubtle; }
    QColor secondaryFillPressed() const { return c.fillPressed; }
    QColor caution100() const { return c.accentCaution100; }
    QColor caution200() const { return c.accentCaution200; }
    QColor caution() const { return c.accentCaution400; }
    QColor hover() const { return c.overlayHover; }
    QColor notice100() const { return c.accentNotification100; }
    QColor notice200() const { return c.accentNotification200; }
    QColor notice() const { return c.accentNotification400; }
    QColor canvas() const { return c.backgroundBase; }
    QColor surface() const { return c.surface; }
    QColor surfaceMuted() const { return c.fillSubtle; }
    QColor surfaceSunken() const { return c.fillMuted; }
    QColor surfaceBrandTint() const { return c.backgroundContent; }
    QColor surfaceMenu() const { return c.surfaceMenu; }
    QColor surfaceCard() const { return c.surfaceTile; }
    QColor surfacePanel() const { return c.backgroundPanel; }
    QColor scrim() const { return c.barrier; }
    QColor tooltipBackground() const { return c.fillTooltip; }
    QColor dividerSoft() const { return c.divider; }
    QColor border() const { return c.border200; }
    QColor borderStrong() const { return c.border300; }
    QColor borderSubtle() const { return c.borderDisabled; }
    QColor borderMuted() const { return c.border100; }
    QColor borderBrandSubtle() const { return c.borderBrandSubtle; }
    QColor borderBrand() const { return c.borderBrand; }
    QColor borderDanger() const { return c.borderDanger; }
    QColor borderSuccess() const { return c.borderSuccess; }
    QColor borderDangerSubtle() const { return c.borderDestructive; }
    QColor borderFocus() const { return c.borderFocus; }
    QColor borderSelected() const { return c.borderSelected; }
    QColor divider() const { return c.divider; }
    QColor textPrimary() const { return c.textPrimary; }
    QColor textSecondary() const { return c.textSecondary; }
    QColor textTertiary() const { return c.textTertiary; }
    QColor textStrong() const { return c.textStrong; }
    QColor textDisabled() const { return c.textDisabled; }
    QColor textOnBrand() const { return QColor::fromRgba(0xFFFFFFFF); }
    QColor textBrand() const { return c.textBrand; }
    QColor textDanger() const { return c.textDanger; }
    QColor textDestructive() const { return c.textDestructive; }
    QColor textSuccess() const { return c.textSuccess; }
    QColor textCaution() const { return c.textCaution; }
    QColor textOnCaution() const { return c.textCautionStrong; }
    QColor textSelected() const { return c.textSelected; }
    QColor iconBrand() const { return c.iconBrand; }
    QColor iconCaution() const { return c.iconCaution; }
    QColor iconPrimary() const { return c.iconPrimary; }
    QColor iconSecondary() const { return c.iconSecondary; }
    QColor iconTertiary() const { return c.iconTertiary; }
    QColor iconDisabled() const { return c.textDisabled; }
    QColor iconSuccess() const { return c.iconSuccess; }
    QColor iconWarning() const { return c.iconWarning; }
    QColor fillBrandSelected() const { return c.fillMenuHover; }
    QColor fillBrandHighlight() const { return c.fillShimmer; }
    QColor overlayPressed() const { return c.overlayPressed; }
    QColor overlayHover() const { return c.overlayBrandHover; }
    QColor overlayDestructiveHover() const { return c.overlayDestructiveHover; }
    QColor overlayDestructiveOutlinedHover() const { return c.overlayDangerHover; }
    QColor overlayDestructivePressed() const { return c.overlayDangerPressed; }
    QColor accentTeal() const { return c.accentOnboarding; }
};

inline WSemanticColors::Roles WSemanticColors::roles() const {
    return Roles{*this};
}

// A new dark set on every call.
WSemanticColors darkBlueColors();
// A new light set on every call.
WSemanticColors lightColors();

size_t qHash(const WSemanticColors& colors, size_t seed = 0);

} // namespace strovane
