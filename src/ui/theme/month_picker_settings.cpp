#include "ui/theme/month_picker_settings.h"

#include "core/theme/theme_helper.h"
#include "ui/theme/theme_scope.h"

namespace strovane {

MonthPickerDialogSettings getMonthPickerDialogSettings(const QWidget* context) {
    MonthPickerDialogSettings s;
    const QColor primary = ThemeHelper::getPrimaryColor(themeDataOf(context).brightness);
    s.dateButtonsSettings.selectedMonthBackgroundColor = primary;
    s.dateButtonsSettings.selectedYearBackgroundColor = primary;
    return s;
}

} // namespace strovane
