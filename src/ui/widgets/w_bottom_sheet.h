#pragma once

#include <QCoro/QCoroTask>
#include <QMargins>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

namespace strovane {

struct WBottomSheetConfig {
    QWidget* content = nullptr;
    QString titleKey;
    bool showCloseButton = true;
    std::optional<QMargins> contentPadding; // 16 on every side
    QString primaryActionLabel;             // translation key; no button when empty
    std::function<void()> onPrimaryAction;
    QString secondaryActionLabel;
    std::function<void()> onSecondaryAction;
};

// The design system's bottom sheet: a panel along the window's bottom edge, in the window's
// overlay layer, with an optional title bar, the content and full-width action buttons.
class WBottomSheet {
public:
    // Shows the sheet over `context`'s window; the answer is the value it was closed with
    // (DesktopFormHelper::pop from inside it), none for the barrier or the close button.
    static QCoro::Task<std::optional<QVariant>> show(QWidget* context, WBottomSheetConfig config);
};

} // namespace strovane
