#include "core/prefs/preference_service.h"
#include "core/prefs/shared_preferences_provider.h"
#include "core/rx/provider_container.h"
#include "core/rx/ref_holder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace strovane {
namespace {

TEST(PreferenceServiceTest, StoresBypassLockInThePreferencesOfTheContainer) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    auto preferences = std::make_shared<SharedPreferences>(path);
    {
        rx::ProviderContainer container({sharedPreferencesProvider.overrideWithValue(preferences)});
        rx::RefHolder::set(container);
        EXPECT_TRUE(PreferenceService::setValue(PreferencesServiceValues::bypassLock, true));
        EXPECT_EQ(preferences->getBool(QStringLiteral("bypassLock")), true);
        EXPECT_EQ(SharedPreferences(path).getBool(QStringLiteral("bypassLock")), true);
        EXPECT_TRUE(PreferenceService::setValue(PreferencesServiceValues::bypassLock, false));
        EXPECT_EQ(preferences->getBool(QStringLiteral("bypassLock")), false);
    }
    // The destroyed container cleared the holder: there is nowhere to store.
    EXPECT_THROW(PreferenceService::setValue(PreferencesServiceValues::bypassLock, true), std::logic_error);
}

} // namespace
} // namespace strovane
