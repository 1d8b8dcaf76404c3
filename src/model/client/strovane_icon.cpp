#include "model/client/strovane_icon.h"

#include "core/helpers/string_helper.h"

#include <QJsonValue>
#include <QRegularExpression>

namespace strovane {

namespace {

struct WrongType {};

std::optional<QString> readText(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        throw WrongType();
    return value.toString();
}

} // namespace

QString strovaneIconStyleText(StrovaneIconStyle style) {
    switch (style) {
    case StrovaneIconStyle::color:
        return QStringLiteral("color");
    case StrovaneIconStyle::gradient:
        return QStringLiteral("gradient");
    case StrovaneIconStyle::image:
        return QStringLiteral("image");
    case StrovaneIconStyle::logo:
        break;
    }
    return QStringLiteral("logo");
}

StrovaneIconStyle strovaneIconStyleFromText(const QString& text) {
    if (text == QLatin1String("color") || text == QLatin1String("initials"))
        return StrovaneIconStyle::color;
    if (text == QLatin1String("gradient"))
        return StrovaneIconStyle::gradient;
    if (text == QLatin1String("image"))
        return StrovaneIconStyle::image;
    return StrovaneIconStyle::logo;
}

std::optional<StrovaneIcon> StrovaneIcon::tryParse(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const QJsonValue decoded = StringHelper::jsonDecodeSafe(*text);
    if (!decoded.isObject())
        return std::nullopt;
    const QJsonObject json = decoded.toObject();
    if (json.isEmpty())
        return std::nullopt;
    try {
        StrovaneIcon icon;
        icon.style = strovaneIconStyleFromText(json.value(QLatin1String("style")).toString());
        icon.color = readText(json, "color");
        icon.monogram = readText(json, "monogram");
        icon.gradient = readText(json, "gradient");
        icon.imageId = readText(json, "imageId");
        return icon;
    } catch (const WrongType&) {
        return std::nullopt;
    }
}

QJsonObject StrovaneIcon::toJson() const {
    QJsonObject json{{QStringLiteral("style"), strovaneIconStyleText(style)}};
    if (color)
        json.insert(QStringLiteral("color"), *color);
    if (monogram && !monogram->isEmpty())
        json.insert(QStringLiteral("monogram"), *monogram);
    if (gradient)
        json.insert(QStringLiteral("gradient"), *gradient);
    if (imageId)
        json.insert(QStringLiteral("imageId"), *imageId);
    return json;
}

QString StrovaneIcon::encode() const {
    return StringHelper::jsonEncodeSafe(toJson());
}

StrovaneIcon StrovaneIcon::copyWith(const Changes& changes) const {
    StrovaneIcon icon = *this;
    if (changes.style)
        icon.style = *changes.style;
    if (changes.color)
        icon.color = changes.color;
    if (changes.monogram)
        icon.monogram = changes.monogram;
    if (changes.gradient)
        icon.gradient = changes.gradient;
    if (changes.imageId)
        icon.imageId = changes.imageId;
    return icon;
}

QString strovaneGroupIconKey(const QString& groupId) {
    return QStringLiteral("strovaneIcon.group.") + groupId;
}

QColor parseStrovaneIconColor(const std::optional<QString>& text) {
    QString value = text.value_or(QString());
    const qsizetype hash = value.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        value.remove(hash, 1);
    value = value.trimmed();
    // Six hexadecimal digits exactly: no sign and no "0x" prefix.
    static const QRegularExpression sixHexDigits(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    bool ok = false;
    const uint rgb = sixHexDigits.match(value).hasMatch() ? value.toUInt(&ok, 16) : 0;
    if (!ok)
        return QColor::fromRgba(0xFF3AA3FF);
    return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QString strovaneNameInitials(const std::optional<QString>& name) {
    const QString trimmed = name.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return {};
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = trimmed.split(blanks, Qt::SkipEmptyParts);
    if (words.size() >= 2)
        return (words[0].left(1) + words[1].left(1)).toUpper();
    return words[0].left(2).toUpper();
}

} // namespace strovane
