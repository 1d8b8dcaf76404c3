#include "core/prefs/shared_preferences.h"
#include "ui/client/release_notes_reset_button.h"
#include "ui/widgets/w_button.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace strovane {
namespace {

TEST(ReleaseNotesResetButton, ForgetsTheLastShownVersion) {
    QTemporaryDir dir;
    SharedPreferences prefs{dir.filePath(QStringLiteral("prefs.json"))};
    prefs.setString(QStringLiteral("strovaneVersion"), QStringLiteral("2025.3.4"));
    const std::unique_ptr<WButton> button = releaseNotesResetBtn(prefs);
    EXPECT_EQ(button->width(), 275);
    EXPECT_EQ(button->config().style, WButtonStyle::secondary);
    button->config().onPressed();
    EXPECT_FALSE(prefs.containsKey(QStringLiteral("strovaneVersion")));
}

} // namespace
} // namespace strovane
