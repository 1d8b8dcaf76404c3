#include "core/helpers/diacritics.h"

namespace strovane {

namespace {

// Letters with a stroke have no canonical decomposition, so normalising alone keeps them.
char16_t strokeBase(char16_t c) {
    switch (c) {
    case u'Ø':
        return u'O';
    case u'ø':
        return u'o';
    case u'Ł':
        return u'L';
    case u'ł':
        return u'l';
    case u'Đ':
        return u'D';
    case u'đ':
        return u'd';
    default:
        return 0;
    }
}

} // namespace

QString removeDiacritics(const QString& text) {
    bool plain = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;

    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const char16_t base = strokeBase(c.unicode());
        result.append(base ? QChar(base) : c);
    }
    return result.normalized(QString::NormalizationForm_C);
}

} // namespace strovane
