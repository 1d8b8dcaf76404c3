#include "core/i18n/text_formatters.h"

namespace strovane {

TextEditingValue UpperCaseTextFormatter::formatEditUpdate(const TextEditingValue&, const TextEditingValue& newValue) {
    return TextEditingValue{newValue.text.toUpper(), newValue.selectionBase, newValue.selectionExtent};
}

TextEditingValue MfaCodeFormatter::formatEditUpdate(const TextEditingValue&, const TextEditingValue& newValue) {
    QString digits;
    for (const QChar c : newValue.text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && digits.size() < 6)
            digits.append(c);
    }
    if (digits.size() > 3)
        digits.insert(3, QLatin1Char(' '));
    const int end = static_cast<int>(digits.size());
    return TextEditingValue{digits, end, end};
}

} // namespace strovane
