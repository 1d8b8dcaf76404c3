#include "ui/client/release_notes_reset_button.h"

#include "services/app/app_utils.h"
#include "ui/theme/icon_registry.h"
#include "ui/widgets/w_button.h"

namespace strovane {

std::unique_ptr<WButton> releaseNotesResetBtn(SharedPreferences& preferences, QWidget* parent) {
    WButton::Config config;
    config.label = QStringLiteral("Reset release notes");
    config.style = WButtonStyle::secondary;
    config.icon = WIcons::refresh;
    config.onPressed = [&preferences] {
        AppUtils::resetCurrentStrovaneVersion(preferences);
    };
    auto button = std::make_unique<WButton>(config, parent);
    button->setFixedWidth(275);
    return button;
}

} // namespace strovane
