#include "core/config/state_error.h"
#include "core/prefs/shared_preferences.h"
#include "services/general/clipboard/clipboard_service.h"
#include "support/fake_clock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace strovane;
using namespace std::chrono_literals;

namespace {

class RecordingClipboard final : public SystemClipboard {
public:
    void setText(const QString& t, bool) override { text_ = t; }
    void setCombined(const QString&, const QString& password) override { text_ = password; }
    bool supportsSelection() const override { return false; }
    bool clear() override {
        ++clears;
        text_.clear();
        return true;
    }
    QString text() const override { return text_; }
    int clears = 0;

private:
    QString text_;
};

struct ClipboardFixture : ::testing::Test {
    QTemporaryDir dir;
    SharedPreferences prefs{dir.filePath("prefs.json")};
    RecordingClipboard clipboard;
    test::FakeClock clock;
    ClipboardService service{[this] { return &prefs; }, clipboard, clock};

    void copy(const QString& secret) {
        clipboard.setText(secret, true);
        service.startClipboardTimer();
    }
};

} // namespace

TEST_F(ClipboardFixture, EachCopyRestartsTheDelay) {
    prefs.setBool(ClipboardService::removeSensitiveKey, true);
    prefs.setInt(ClipboardService::clipboardTimerKey, 1); // one minute
    copy("first");
    clock.advance(50s);
    copy("second");
    clock.advance(59s);
    EXPECT_EQ(clipboard.clears, 0);
    EXPECT_EQ(clipboard.text(), "second");
    clock.advance(1s); // second 110
    EXPECT_EQ(clipboard.clears, 1);
    EXPECT_EQ(clipboard.text(), QString());
    EXPECT_FALSE(service.isTimerRunning());
}

TEST_F(ClipboardFixture, SettingsReadAtStartAndWhenTheTimerFires) {
    struct Case {
        const char* name;
        std::optional<bool> clearing;
        std::optional<qint64> index;
        std::function<void(SharedPreferences&)> meanwhile;
        int clears;
    };
    const Case cases[] = {
        {"every delay clears", true, 5, {}, 1},
        {"changed to never meanwhile", true, 0, [](auto& p) { p.setInt(ClipboardService::clipboardTimerKey, 6); }, 0},
        {"clearing off meanwhile still clears", true, 0,
         [](auto& p) { p.setBool(ClipboardService::removeSensitiveKey, false); }, 1},
        {"timer unset", true, std::nullopt, {}, 0},
        {"clearing unset", std::nullopt, 0, {}, 0},
        {"clearing off", false, 0, {}, 0},
    };
    for (const Case& c : cases) {
        prefs.clear();
        clipboard.clears = 0;
        if (c.clearing)
            prefs.setBool(ClipboardService::removeSensitiveKey, *c.clearing);
        if (c.index)
            prefs.setInt(ClipboardService::clipboardTimerKey, *c.index);
        copy("secret");
        if (c.meanwhile)
            c.meanwhile(prefs);
        clock.advance(301s);
        EXPECT_EQ(clipboard.clears, c.clears) << c.name;
    }
}

TEST_F(ClipboardFixture, CopyWithClearingOffKeepsAnEarlierTimer) {
    prefs.setBool(ClipboardService::removeSensitiveKey, true);
    prefs.setInt(ClipboardService::clipboardTimerKey, 0);
    copy("one");
    prefs.setBool(ClipboardService::removeSensitiveKey, false);
    clock.advance(10s);
    copy("two");
    clock.advance(20s);
    EXPECT_EQ(clipboard.clears, 1);
}

TEST(ClipboardServiceTest, NeedsThePreferencesStore) {
    RecordingClipboard clipboard;
    test::FakeClock clock;
    ClipboardService service([] { return nullptr; }, clipboard, clock);
    EXPECT_THROW(service.startClipboardTimer(), StateError);
    EXPECT_EQ(ClipboardTimerHelper::getDurationFromClipboardTimer(2), 120s);
    EXPECT_EQ(ClipboardTimerHelper::getDurationFromClipboardTimer(6), std::nullopt);
    EXPECT_EQ(ClipboardTimerHelper::getDurationFromClipboardTimer(-1), std::nullopt);
}
