#pragma once

#include <QColor>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace strovane {

enum class StrovaneIconStyle { logo, color, gradient, image };

// The text a style is written as; each reads back as the same style.
QString strovaneIconStyleText(StrovaneIconStyle style);
// "color" and "initials" give color; "gradient" and "image" their style; anything else the logo.
StrovaneIconStyle strovaneIconStyleFromText(const QString& text);

// The icon a data source or a group of data sources carries. Stored as a short JSON text; an absent text means
// the logo.
struct StrovaneIcon {
    StrovaneIconStyle style = StrovaneIconStyle::logo;
    std::optional<QString> color; // RRGGBB, optionally after "#"
    std::optional<QString> monogram;
    std::optional<QString> gradient;
    std::optional<QString> imageId;

    // Nothing for no text, a blank text, text that is no JSON object, an empty object or a member of the wrong type.
    static std::optional<StrovaneIcon> tryParse(const std::optional<QString>& text);
    // "style" always; the other keys only when present ("monogram" only when not empty).
    QJsonObject toJson() const;
    QString encode() const;

    struct Changes {
        std::optional<StrovaneIconStyle> style;
        std::optional<QString> color;
        std::optional<QString> monogram;
        std::optional<QString> gradient;
        std::optional<QString> imageId;
    };
    StrovaneIcon copyWith(const Changes& changes) const;

    bool operator==(const StrovaneIcon&) const = default;
};

// The preference key of a group's icon.
QString strovaneGroupIconKey(const QString& groupId);

// An opaque colour from RRGGBB text; anything else gives the fallback 0xFF3AA3FF.
QColor parseStrovaneIconColor(const std::optional<QString>& text);

// The letters of a colour icon without monogram: the first letters of the first two words, or the first two
// characters of a single word, upper-cased.
QString strovaneNameInitials(const std::optional<QString>& name);

} // namespace strovane
