#pragma once

#include <QColor>

#include <optional>

class QWidget;

namespace strovane {

// The settings the month picker dialog takes. An absent value keeps the picker's own default.
struct MonthPickerDialogSettings {
    struct Dialog {
        std::optional<QColor> backgroundColor;
        std::optional<double> radius;
    } dialogSettings;
    struct Header {
        std::optional<QColor> backgroundColor;
        std::optional<QColor> textColor;
    } headerSettings;
    struct DateButtons {
        std::optional<QColor> selectedMonthBackgroundColor;
        std::optional<QColor> selectedYearBackgroundColor;
        std::optional<QColor> selectedMonthTextColor;
        std::optional<QColor> unselectedMonthsTextColor;
        std::optional<QColor> currentMonthTextColor;
    } dateButtonsSettings;
    struct ActionBar {
        std::optional<QColor> confirmTextColor;
        std::optional<QColor> cancelTextColor;
    } actionBarSettings;
};

// The program's look for the month picker: the picker's defaults, the selected month and year on
// the primary colour of the theme in force at `context`.
MonthPickerDialogSettings getMonthPickerDialogSettings(const QWidget* context);

} // namespace strovane
