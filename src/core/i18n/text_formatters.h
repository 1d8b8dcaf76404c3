#pragma once

#include <QString>

namespace strovane {

// The text of an edit field with its selection, as input formatters see it.
struct TextEditingValue {
    QString text;
    int selectionBase = 0;
    int selectionExtent = 0;

    friend bool operator==(const TextEditingValue&, const TextEditingValue&) = default;
};

// Upper-cases what was typed; the selection stays as it was.
struct UpperCaseTextFormatter {
    static TextEditingValue formatEditUpdate(const TextEditingValue& oldValue, const TextEditingValue& newValue);
};

// A six-digit code shown as "123 456": digits only, at most six, the caret at the end.
struct MfaCodeFormatter {
    static TextEditingValue formatEditUpdate(const TextEditingValue& oldValue, const TextEditingValue& newValue);
};

} // namespace strovane
