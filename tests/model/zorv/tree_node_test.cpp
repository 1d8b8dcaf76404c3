#include "model/connection/generated/connection_otp.h"
#include "model/connection/generated/enums/connection_type.h"
#include "model/connection/generated/vpn_connection.h"
#include "model/zorv/generated/all_records.h"
#include "model/zorv/tree_node_entry.h"
#include "support/json_keys.h"

#include <gtest/gtest.h>

namespace strovane::zorv {
namespace {

using test::keysOf;

// The compact JSON text written under `key` of a written object.
QByteArray valueAt(const QByteArray& json, const char* key) {
    cm::JsonReader r(json.constData(), json.constData() + json.size());
    std::string scratch;
    r.expect('{');
    do {
        const std::string k(r.readKey(scratch));
        r.expect(':');
        const cm::JsonSpan s = r.skipValue();
        if (k == key)
            return QByteArray(s.begin, s.end - s.begin);
    } while (r.tryConsume(','));
    return "<absent>";
}

PartialConnectionModel node(const char* json) {
    return PartialConnectionModel::fromJson(QByteArrayView(json));
}

TEST(ServerTreeNodeTest, EmptyObjectReadsEveryDefault) {
    const PartialConnectionModel n = node("{}");
    EXPECT_EQ(n.connectionType, cm::ConnectionType::Undefined);
    EXPECT_EQ(n.displayMode, cm::ConnectionDisplayMode::Embedded);
    EXPECT_EQ(n.displayVirtualDesktop, cm::DisplayVirtualDesktop::Current);
    EXPECT_EQ(n.templateSearchPathMode, cm::TemplateSearchPathMode::None);
    EXPECT_EQ(n.resolvedCheckOutCommentMode, cm::CheckOutCommentMode::True);
    EXPECT_EQ(n.resolvedTemporaryAccessMode, cm::TemporaryAccessMode::Denied);
    EXPECT_EQ(n.vpnApplication, cm::VPNApplication::Microsoft);
    EXPECT_EQ(n.awsCredentialMode, cm::AWSCredentialMode::Password);
    EXPECT_EQ(n.resolvedCredentialSourceMode, cm::CredentialSourceMode::SessionSpecific);
    EXPECT_TRUE(n.isPamCheckoutRequired && n.isPamCheckoutAllowed);
    EXPECT_FALSE(n.supportSessionRecording.has_value());
    EXPECT_FALSE(n.iconCacheDomain || n.otpQrCodeApplicationName || n.url || n.pamCheckouts || n.logs);
    EXPECT_TRUE(n.partialConnections && n.partialConnections->isEmpty());
    EXPECT_TRUE(n.data && n.data->isEmpty());
    EXPECT_EQ(n.minimumLengthCount, 0);
    EXPECT_FALSE(n.permissions || n.security || n.summaryModel || n.gatewayHealth);

    const QByteArray text = n.toJsonText();
    const QStringList keys = keysOf(text);
    EXPECT_EQ(keys.size(), 129);
    EXPECT_EQ(keys.first(), "repositoryId");
    EXPECT_EQ(keys.last(), "gatewayHealth");
    for (const char* key :
         {"pamCheckouts", "logs", "url", "iconCacheDomain", "otpQrCodeApplicationName", "supportSessionRecording",
          "groupDetails", "root", "security", "permissions", "summaryModel", "gatewayHealth", "template"})
        EXPECT_EQ(valueAt(text, key), "null") << key;
    EXPECT_EQ(valueAt(text, "partialConnections"), "[]");
    EXPECT_EQ(valueAt(text, "data"), "{}");
    EXPECT_EQ(valueAt(text, "minimumLengthCount"), "0");
}

TEST(ServerTreeNodeTest, BuiltInCodeLeavesListsAndLateFieldsUnset) {
    const PartialConnectionModel n;
    const QByteArray text = n.toJsonText();
    EXPECT_EQ(keysOf(text).size(), 129);
    for (const char* key : {"partialConnections", "allTags", "data", "statusDescriptor", "inheritedTagSources",
                            "connectionStateInformationDetail", "customFieldEntities", "minimumLengthCount", "password",
                            "templateGroup", "isSensitiveDataLoaded"})
        EXPECT_EQ(valueAt(text, key), "null") << key;
    // Fields the constructor sets keep the reader's defaults.
    EXPECT_EQ(valueAt(text, "isPamCheckoutRequired"), "true");
    EXPECT_EQ(valueAt(text, "name"), "\"\"");
}

TEST(ServerTreeNodeTest, TreeReadsInOrderAndFailsWhole) {
    const char* tree = R"({"id":"r","connectionType":92,"partialConnections":[
        {"id":"a","connectionType":25,"status":2.0,"partialConnections":[{"id":"a1","connectionType":26,"connectionSubType":"DomainUser"}]},
        {"id":"b","connectionType":1,"data":{"k":[1,null]},"inheritedTagSources":{"t":"s"},
         "connectionStateInformationDetail":[{"state":1,"userID":"u","connectionID":"b"}],
         "groupDetails":{"Host":"h"},"unknown":{"x":1}}]})";
    const PartialConnectionModel root = node(tree);
    ASSERT_EQ(root.partialConnections->size(), 2);
    const auto& a = root.partialConnections->at(0);
    EXPECT_EQ(a->id, "a");
    EXPECT_EQ(a->status, 2);
    EXPECT_EQ(a->partialConnections->at(0)->id, "a1");
    const auto& b = root.partialConnections->at(1);
    EXPECT_EQ(b->id, "b");
    ASSERT_TRUE(b->groupDetails);
    EXPECT_EQ(b->groupDetails->host(), "h");
    EXPECT_EQ(b->data->find("k")->text, "[1,null]");
    EXPECT_EQ(b->connectionStateInformationDetail->at(0)->state, ConnectionStateType::LockEdit);

    // Written and read again, the nesting and values come back; the unknown key is gone.
    const QByteArray again = node(root.toJsonText().constData()).toJsonText();
    EXPECT_EQ(again, root.toJsonText());
    EXPECT_FALSE(again.contains("\"unknown\""));

    struct Bad {
        const char* json;
        const char* message; // "" when any message will do
    };
    const Bad bad[] = {
        {R"({"partialConnections":[{"partialConnections":[{"attachmentCount":"3"}]}]})", ""},
        {R"({"partialConnections":[{"connectionType":100000}]})", ""},
        {R"({"partialConnections":[null]})", ""},
        {R"({"allTags":["a",null]})", ""},
        {R"({"connectionStateInformationDetail":[{"state":3}]})", "`3` is not one of the supported values: 0, 1, 2"},
        {R"({"inheritedTagSources":{"t":1}})", ""},
        {R"({"groupDetails":{"Host":1}})", ""},
        {R"({"pamCheckouts":[{"status":11}]})", ""},
    };
    for (const Bad& c : bad) {
        QString message;
        try {
            node(c.json);
        } catch (const ReadError& e) {
            message = e.message();
        }
        EXPECT_FALSE(message.isEmpty()) << c.json;
        if (*c.message) {
            EXPECT_EQ(message, c.message) << c.json;
        }
    }
    // Lists of any keep a null element.
    EXPECT_EQ(node(R"({"statusDescriptor":[null]})").statusDescriptor->size(), 1);
}

TEST(ServerTreeNodeTest, DeepTreesAreRefused) {
    QByteArray deep;
    for (int i = 0; i < 200; ++i)
        deep += "{\"partialConnections\":[";
    deep += "{}";
    for (int i = 0; i < 200; ++i)
        deep += "]}";
    EXPECT_THROW(PartialConnectionModel::fromJson(QByteArrayView(deep)), ReadError);
}

TEST(ServerTreeNodeTest, KindPredicates) {
    struct Case {
        const char* json;
        bool folder, root, entry, pam;
    };
    const Case cases[] = {
        {R"({"connectionType":124,"connectionSubType":"Group"})", true, false, false, false},
        {R"({"connectionType":124,"connectionSubType":"Root"})", false, true, false, false},
        {R"({"connectionType":124,"connectionSubType":"group"})", false, false, true, true},
        {R"({"connectionType":25,"connectionSubType":"Root"})", true, false, false, false},
        {R"({"connectionType":92})", false, true, false, false},
        {R"({"connectionType":26})", false, false, true, false},
    };
    for (const Case& c : cases) {
        const PartialConnectionModel n = node(c.json);
        EXPECT_EQ(n.isFolder(), c.folder) << c.json;
        EXPECT_EQ(n.isRoot(), c.root) << c.json;
        EXPECT_EQ(n.isEntry(), c.entry) << c.json;
        EXPECT_EQ(n.isPamAccount(), c.pam) << c.json;
    }
    EXPECT_TRUE(node(R"({"connectionSubType":"AzureADUser"})").isManagedCredentialType());
    EXPECT_FALSE(node(R"({"connectionSubType":"azureADUser"})").isManagedCredentialType());
}

TEST(ServerTreeNodeTest, CheckOutStates) {
    struct Case {
        const char* json;
        bool checkedOut, byMe;
    };
    const Case cases[] = {
        {R"({"connectionStateInformationDetail":[{"state":1,"userID":"me","connectionID":"e"}]})", false, false},
        {R"({"connectionStateInformationDetail":[{"state":0,"userID":"other","connectionID":"e"},
             {"state":2,"userID":"me","connectionID":"e"}]})",
         true, true},
        {R"({"connectionStateInformationDetail":[{"state":0,"userID":"me"}]})", true, false},
        {R"({"connectionStateInformationDetail":[{"userID":"Me","connectionID":"e"}]})", true, false},
        {R"({"connectionType":124,"pamCheckouts":[{"status":4,"userID":"me"}]})", false, true},
        {R"({"connectionType":124,"pamCheckouts":[{"status":1,"userID":"me"}],
             "connectionStateInformationDetail":[{"state":0,"userID":"me","connectionID":"e"}]})",
         true, false},
        {R"({"pamCheckouts":[{"status":4,"userID":"me"}]})", false, false},
    };
    for (const Case& c : cases) {
        const PartialConnectionModel n = node(c.json);
        EXPECT_EQ(n.isCheckedOut(), c.checkedOut) << c.json;
        EXPECT_EQ(n.isCheckedOutByCurrentUser("me"), c.byMe) << c.json;
    }
}

TEST(ServerTreeNodeTest, CredentialSearchThroughFolders) {
    const PartialConnectionModel root = node(R"({"connectionType":92,"partialConnections":[
        {"connectionType":25,"partialConnections":[{"connectionType":25,"partialConnections":[
            {"connectionType":26,"connectionSubType":"DomainUser"}]}]},
        {"connectionType":25,"partialConnections":[{"connectionType":1}]}]})");
    const QList<std::optional<QString>> none;
    const QList<std::optional<QString>> domainUser{std::nullopt, QStringLiteral("DomainUser")};
    EXPECT_FALSE(root.containsOrIsTypeMinusSubType(none)); // a root is no folder
    const auto& withCredential = root.partialConnections->at(0);
    const auto& withoutCredential = root.partialConnections->at(1);
    EXPECT_TRUE(withCredential->containsOrIsTypeMinusSubType(none));
    EXPECT_FALSE(withCredential->containsOrIsTypeMinusSubType(domainUser));
    EXPECT_FALSE(withoutCredential->containsOrIsTypeMinusSubType(none));
    EXPECT_TRUE(node(R"({"connectionType":26})").containsOrIsTypeMinusSubType(domainUser));
    EXPECT_FALSE(node(R"({"connectionType":25})").containsOrIsTypeMinusSubType(none));
}

TEST(ServerStateRecordsTest, DetailAndReportKeysAndOwnWriterInLists) {
    const auto d = ConnectionStateInformationDetail::fromJson(QByteArrayView("{}"));
    EXPECT_EQ(d.state, ConnectionStateType::CheckOut);
    EXPECT_EQ(d.machineName, "");
    EXPECT_FALSE(d.connectionID || d.userID || d.expirationDate || d.unknownProperties);
    EXPECT_EQ(keysOf(d.toJsonText()).size(), 11);
    const auto rep = ConnectionStateReportInformation::fromJson(QByteArrayView(R"({"imageBytes":[1.9,2]})"));
    EXPECT_EQ(*rep.imageBytes, (QList<qint64>{1, 2}));
    EXPECT_FALSE(rep.connectionType.has_value());
    EXPECT_EQ(keysOf(rep.toJsonText()).size(), 17);

    PartialConnectionModel n;
    n.connectionStateInformationDetail.emplace();
    n.connectionStateInformationDetail->append(std::make_shared<ConnectionStateReportInformation>(rep));
    EXPECT_EQ(keysOf(valueAt(n.toJsonText(), "connectionStateInformationDetail").mid(1).chopped(1)).size(), 17);
}

TEST(ServerPamCheckoutTest, MfaTokenOnlyWhenSetAndCopiesShareNested) {
    ZorvPamCheckout c;
    EXPECT_EQ(c.durationMode, 0);
    const QStringList keys = keysOf(c.toJsonText());
    EXPECT_EQ(keys.size(), 28);
    EXPECT_FALSE(keys.contains("mfaToken"));
    c.mfaToken = QStringLiteral("t");
    EXPECT_EQ(keysOf(c.toJsonText()).size(), 29);
    c.resolvedPermissions = std::make_shared<PamResolvedPermissionViewModel>();
    const ZorvPamCheckout copy = c;
    EXPECT_EQ(copy.resolvedPermissions.get(), c.resolvedPermissions.get());
    EXPECT_EQ(keysOf(PamResolvedPermissionViewModel().toJsonText()).size(), 34);
}

} // namespace
} // namespace strovane::zorv

namespace strovane::zorv {
namespace {

TEST(ServerTreeNodeTest, LightEntryCarriesOnlyTheNodesShownFields) {
    const PartialConnectionModel n = node(
        R"({"id":"e1","connectionType":26,"connectionSubType":"DomainUser","name":"N","description":"D",
            "image":"img","url":"https://x","otpQrCodeApplicationName":"App","vpnApplication":1,
            "security":{},"groupDetails":{"Host":"h"}})");
    const biz::DecryptedEntry e = toDecryptedEntry(n);
    EXPECT_EQ(e.id, "e1");
    ASSERT_TRUE(e.connection);
    const cm::Connection& c = *e.connection;
    EXPECT_EQ(c.connectionType(), cm::ConnectionType::Credential);
    EXPECT_EQ(c.connectionSubType(), "DomainUser");
    EXPECT_EQ(c.name(), "N");
    EXPECT_EQ(c.image()->text, "\"img\"");
    EXPECT_EQ(c.webBrowserUrl(), "https://x");
    ASSERT_TRUE(c.otp());
    EXPECT_EQ(c.otp()->qrCodeApplicationName(), "App");
    EXPECT_FALSE(c.otp()->qrCodeAccountName().has_value());
    ASSERT_TRUE(c.vpn());
    EXPECT_EQ(c.vpn()->application(), cm::VPNApplication::Cisco);
    ASSERT_TRUE(c.security() && c.groupDetails());
    EXPECT_EQ(c.groupDetails()->host(), "h");
    EXPECT_FALSE(c.webBrowserUrlMain().has_value()); // nothing else is carried
}

} // namespace
} // namespace strovane::zorv
