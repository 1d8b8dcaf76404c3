#include "model/zorv/generated/all_records.h"
#include "support/json_keys.h"

#include <gtest/gtest.h>

namespace strovane::zorv {
namespace {

using test::keysOf;

TEST(ServerStoredNodeTest, EmptyObjectReadsDefaultsAndWritesTheStoredKeys) {
    const auto c = PartialConnectionModelCollection::fromJson(QByteArrayView("{}"));
    EXPECT_EQ(c.connectionType, cm::ConnectionType::Undefined);
    EXPECT_EQ(c.templateSearchPathMode, cm::TemplateSearchPathMode::None);
    EXPECT_EQ(c.displayMode, cm::ConnectionDisplayMode::Embedded);
    EXPECT_EQ(c.displayVirtualDesktop, cm::DisplayVirtualDesktop::Current);
    EXPECT_EQ(c.resolvedCheckOutCommentMode, cm::CheckOutCommentMode::True);
    EXPECT_EQ(c.resolvedTemporaryAccessMode, cm::TemporaryAccessMode::Denied);
    EXPECT_EQ(c.vpnApplication, cm::VPNApplication::Microsoft);
    EXPECT_TRUE(c.data && c.data->isEmpty());
    EXPECT_TRUE(c.partialConnections && c.partialConnections->isEmpty());
    EXPECT_TRUE(c.statusDescriptor && c.connectionStateInformationDetail);
    // Unlike the tree node, the tags stay without value.
    EXPECT_FALSE(c.allTags || c.inheritedTagSources || c.pamCheckouts || c.logs || c.supportSessionRecording);
    ASSERT_TRUE(c.offlineCreationDate);

    const QByteArray text = c.toJsonText();
    const QStringList keys = keysOf(text);
    EXPECT_EQ(keys.size(), 122);
    EXPECT_EQ(keys.first(), "repositoryId");
    EXPECT_EQ(keys.last(), "pamLastHeartbeatSuccessful");
    for (const char* gone :
         {"offlineCreationDate", "awsCredentialMode", "isPamCheckoutRequired", "isPamCheckoutAllowed",
          "iconCacheDomain", "otpQrCodeApplicationName", "url", "gatewayHealth"})
        EXPECT_FALSE(keys.contains(QLatin1String(gone))) << gone;
    for (const char* nul : {R"("allTags":null)", R"("inheritedTagSources":null)", R"("pamCheckouts":null)",
                            R"("logs":null)", R"("template":null)", R"("sessionRecordingSettings":null)"})
        EXPECT_TRUE(text.contains(nul)) << nul;
}

TEST(ServerStoredNodeTest, ReadsTheTreeNodesObjectAndWritesItBackLessItsOwnKeys) {
    const QByteArray json = R"({"id":"r","connectionType":25,"allTags":["x"],"inheritedTagSources":{"x":"y"},
        "sessionRecordingSettings":{"anything":[1,2]},"url":"https://a.test","unknown":1,
        "partialConnections":[{"id":"c","connectionType":26,"url":"https://b.test"}]})";
    const auto c = PartialConnectionModelCollection::fromJson(QByteArrayView(json));
    EXPECT_EQ(c.allTags, (QList<QString>{"x"}));
    EXPECT_EQ(c.sessionRecordingSettings->text, R"({"anything":[1,2]})");
    ASSERT_EQ(c.partialConnections->size(), 1);
    // The children are tree nodes and keep what the stored form drops.
    EXPECT_EQ(c.partialConnections->at(0)->url, "https://b.test");
    const QByteArray written = c.toJsonText();
    EXPECT_TRUE(written.contains(R"("sessionRecordingSettings":{"anything":[1,2]})"));
    EXPECT_FALSE(written.contains("https://a.test"));
    EXPECT_TRUE(written.contains("https://b.test"));
    EXPECT_FALSE(written.contains("unknown"));
    EXPECT_EQ(PartialConnectionModelCollection::fromJson(QByteArrayView(written)).toJsonText(), written);

    // A bad grandchild fails the whole stored tree.
    EXPECT_THROW(PartialConnectionModelCollection::fromJson(
                     QByteArrayView(R"({"partialConnections":[{"partialConnections":[{"displayMode":9}]}]})")),
                 ReadError);
}

TEST(ServerStoredNodeTest, OnlyAGroupIsAStoredFolder) {
    const char* pamGroup = R"({"connectionType":%1,"connectionSubType":"Group"})";
    const QByteArray json = QString::fromLatin1(pamGroup).arg(qint32(cm::ConnectionType::PAM)).toUtf8();
    EXPECT_TRUE(PartialConnectionModel::fromJson(QByteArrayView(json)).isFolder());
    EXPECT_FALSE(PartialConnectionModelCollection::fromJson(QByteArrayView(json)).isFolder());
    PartialConnectionModelCollection group;
    group.connectionType = cm::ConnectionType::Group;
    EXPECT_TRUE(group.isFolder());
}

TEST(ServerStoredNodeTest, BuiltInCodeLeavesLateFieldsUnsetAndIsDatedNow) {
    const PartialConnectionModelCollection c;
    EXPECT_FALSE(c.statusDescriptor || c.connectionStateInformationDetail || c.customFieldEntities || c.password);
    ASSERT_TRUE(c.offlineCreationDate);
    EXPECT_FALSE(c.offlineCreationDate->isUtc());
    EXPECT_LT(std::abs(toUtcMicroseconds(*c.offlineCreationDate) / 1000 - QDateTime::currentMSecsSinceEpoch()), 60000);
}

} // namespace
} // namespace strovane::zorv
