#include "ui/theme/icon_registry.h"

#include "ui/theme/fonts.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

namespace strovane {
namespace {

// Our glyphs drawn with the Material icon font for now: code point of ours -> code point there.
const QHash<uint, uint>& glyphTable() {
    static const QHash<uint, uint> table{
        {0xE93E, 0xE5CD}, // close
        {0xEB53, 0xE002}, // warning
        {60051, 0xE5D5},  // refresh
        {59688, 0xE5C4},  // back
        {59682, 0xE5C8},  // forward
        {60048, 0xE889},  // history
        {0xEAB6, 0xE8B6}, // search
        {59788, 0xE5CF},  // split-button menu arrow
        {60348, 0xE5CF},  // drop-down arrow
        {59680, 0xE5CC},  // submenu chevron
        {59679, 0xE5CC},  // collapsed row
        {0xEB0B, 0xE8F5}, // password shown: offer to hide
        {0xEB65, 0xE8F4}, // password hidden: offer to show
        {0xEB46, 0xE0DA}, // key
        {59706, 0xE876},  // check mark (save, confirm)
        {59654, 0xE145},  // add
        {60927, 0xE2C7},  // empty vault
        {0xE9E7, 0xE000}, // expired
        {0xE90E, 0xE152}, // tag filter
        {0xE9F5, 0xE2C8}, // open a file
        {0xEAAB, 0xE161}, // save to a file
        {59710, 0xE14C},  // clear a box
        {60086, 0xE8B6},  // search in a box
        {60335, 0xE89E},  // opens outside the program
        {60243, 0xE002},  // unencrypted address
        {60185, 0xE7FD},  // private vault
        {60187, 0xE897},  // privileged-access vault
    };
    return table;
}

using CacheKey = QString;

QHash<CacheKey, QPixmap>& cache() {
    static QHash<CacheKey, QPixmap> c;
    return c;
}

QPixmap placeholder(int size, const QColor& color, qreal dpr) {
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color);
    pen.setWidthF(std::max(1.0, size / 12.0));
    p.setPen(pen);
    const QRectF box = QRectF(0, 0, size, size).adjusted(1.5, 1.5, -1.5, -1.5);
    p.drawRect(box);
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
    return pm;
}

QPixmap render(const QString& family, char32_t glyph, int size, const QColor& color, qreal dpr) {
    if (family.isEmpty())
        return placeholder(size, color, dpr);
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(family);
    font.setPixelSize(size);
    font.setStyleStrategy(QFont::NoFontMerging);
    p.setFont(font);
    p.setPen(color);
    const QString text = QString::fromUcs4(&glyph, 1);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, text);
    return pm;
}

QPixmap cached(int kind, char32_t cp, int size, const QColor& color, qreal dpr, const std::function<QPixmap()>& make) {
    const CacheKey key = QStringLiteral("%1:%2:%3:%4:%5")
                             .arg(kind)
                             .arg(static_cast<uint>(cp))
                             .arg(size)
                             .arg(color.rgba())
                             .arg(static_cast<int>(dpr * 100));
    auto it = cache().constFind(key);
    if (it != cache().constEnd())
        return *it;
    QPixmap pm = make();
    // Colours and sizes in use are few; a runaway caller must not grow the cache without end.
    if (cache().size() > 2048)
        cache().clear();
    cache().insert(key, pm);
    return pm;
}

} // namespace

bool IconRegistry::isKnown(WIcon icon) {
    return glyphTable().contains(static_cast<uint>(icon.codePoint));
}

QPixmap IconRegistry::pixmap(WIcon icon, int size, const QColor& color, qreal dpr) {
    size = std::max(1, size);
    return cached(0, icon.codePoint, size, color, dpr, [&] {
        const auto it = glyphTable().constFind(static_cast<uint>(icon.codePoint));
        if (it == glyphTable().constEnd())
            return placeholder(size, color, dpr);
        return render(materialIconFamily(), static_cast<char32_t>(*it), size, color, dpr);
    });
}

QPixmap IconRegistry::brandPixmap(char32_t codePoint, int size, const QColor& color, qreal dpr) {
    size = std::max(1, size);
    return cached(1, codePoint, size, color, dpr,
                  [&] { return render(fontAwesomeFamily(), codePoint, size, color, dpr); });
}

int IconRegistry::cacheSize() {
    return static_cast<int>(cache().size());
}

} // namespace strovane
