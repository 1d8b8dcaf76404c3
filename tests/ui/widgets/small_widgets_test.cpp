#include "ui/widgets/small_widgets.h"
#include "widget_fixture.h"

#include <QLineEdit>
#include <QPushButton>

namespace strovane {
namespace {

TEST(UrlSchemeWarning, OnlyThePlainWebSchemeWarns) {
    struct Case {
        const char* address;
        bool warns;
    };
    const Case cases[] = {{"http://example.org", true}, {"   HTTP://example.org", true}, {"https://example.org", false},
                          {"example.org", false},       {"ftp://http://x", false},       {"", false}};
    for (const Case& k : cases)
        EXPECT_EQ(UrlSchemeWarningIcon::isInsecure(QString::fromLatin1(k.address)), k.warns) << k.address;
}

class SmallWidgetsTest : public test::ThemedWindowTest {};

TEST_F(SmallWidgetsTest, ChangeMarkersShowANumberOnlyWhereAsked) {
    ChangeIndicatorDot dot(0, window.get());
    EXPECT_FALSE(dot.showsNumber());
    dot.setCount(3);
    EXPECT_TRUE(dot.showsNumber());
    dot.setCount(std::nullopt);
    EXPECT_FALSE(dot.showsNumber());

    using Marker = MobileSectionTrailingIndicator::Marker;
    MobileSectionTrailingIndicator custom(QStringLiteral("entries/custom-fields"), window.get());
    MobileSectionTrailingIndicator otp(QStringLiteral("entries/otp"), window.get());
    const QHash<QString, int> changes{{QStringLiteral("entries/custom-fields"), 2}, {QStringLiteral("entries/otp"), 2}};
    custom.setChanges(changes);
    otp.setChanges(changes);
    EXPECT_EQ(custom.marker(), Marker::number);
    EXPECT_EQ(otp.marker(), Marker::dot);
    otp.setChanges({});
    EXPECT_EQ(otp.marker(), Marker::none);

    DefaultVaultDotGutter without(false, window.get());
    EXPECT_EQ(without.sizeHint().width(), 11);
    EXPECT_EQ(without.minimumWidth(), 11);
}

TEST_F(SmallWidgetsTest, OpacityconBackgroundFollowsThemeAndHover) {
    const QColor glyph(0x0068C3);
    Opacitycon icon({WIcon{59706}, glyph}, window.get());
    icon.show();
    leave(&icon); // wherever the pointer happens to be
    QColor light = glyph;
    light.setAlphaF(0.10f);
    EXPECT_EQ(icon.currentBackground(), light);
    enter(&icon);
    EXPECT_TRUE(icon.isHovered());
    const QColor hovered = icon.currentBackground();
    EXPECT_LT(hovered.lightness(), QColor(light.red(), light.green(), light.blue()).lightness() + 1);
    EXPECT_GT(hovered.alphaF(), light.alphaF());
    leave(&icon);
    setDark();
    QColor dark = glyph;
    dark.setAlphaF(0.15f);
    EXPECT_EQ(icon.currentBackground(), dark);
}

TEST_F(SmallWidgetsTest, UrlWarningFollowsItsField) {
    QLineEdit field(window.get());
    UrlSchemeWarningIcon icon(&field, window.get());
    EXPECT_FALSE(icon.isShown());
    EXPECT_EQ(icon.sizeHint(), QSize(0, 0));
    QTest::keyClicks(&field, QStringLiteral("http://intranet"));
    EXPECT_TRUE(icon.isShown());
    EXPECT_FALSE(icon.toolTip().isEmpty());
}

// A camera whose permission the test sets; counts the requests.
class TestCamera : public CameraService {
public:
    CameraPermission state = CameraPermission::denied;
    CameraPermission answer = CameraPermission::granted;
    int requests = 0;
    std::function<void()> listener;
    QCoro::Task<CameraPermission> status() override { co_return state; }
    QCoro::Task<CameraPermission> request() override {
        ++requests;
        co_return answer;
    }
    void openPermissionSettings(std::function<void()> onChanged) override { listener = std::move(onChanged); }
    QWidget* createScannerView(std::function<void(const QStringList&)>) override {
        auto* view = new QWidget;
        view->setObjectName(QStringLiteral("camera_view"));
        return view;
    }
};

TEST_F(SmallWidgetsTest, ScannerAsksOnceUnlessRefusedForGood) {
    TestCamera camera;
    StrovaneMobileScanner asked([](const QStringList&) {}, &camera, window.get());
    EXPECT_EQ(camera.requests, 1);
    EXPECT_TRUE(asked.cameraGranted());
    EXPECT_NE(asked.findChild<QWidget*>(QStringLiteral("camera_view")), nullptr);

    camera.state = CameraPermission::permanentlyDenied;
    StrovaneMobileScanner refused([](const QStringList&) {}, &camera, window.get());
    EXPECT_EQ(camera.requests, 1);
    EXPECT_FALSE(refused.cameraGranted());
    auto* settings = refused.findChild<QPushButton*>(QStringLiteral("camera_settings_button"));
    ASSERT_NE(settings, nullptr);
    settings->click();
    // The user allows the camera in the settings; the scanner reads the status again.
    camera.state = CameraPermission::granted;
    camera.listener();
    EXPECT_TRUE(refused.cameraGranted());

    // This machine has no camera: the panel shows.
    StrovaneMobileScanner desktop([](const QStringList&) {}, nullptr, window.get());
    EXPECT_FALSE(desktop.cameraGranted());
    EXPECT_NE(desktop.findChild<QWidget*>(QStringLiteral("camera_permission_panel")), nullptr);
}

} // namespace
} // namespace strovane
