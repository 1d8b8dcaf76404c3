// Forced check-ins, privileged-account check-outs and availability, and web-based sessions, decided from the
// tree node and the application state.

#include "services/zorv/zorv_session_checks.h"

#include "model/zorv/generated/repository_settings.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace strovane::test {
namespace {

using namespace zorv;
using Node = std::shared_ptr<PartialConnectionModel>;

const QString kVault = "3e1f5a7b-9c2d-4e6f-8a0b-1c3d5e7f9a2b";
const QString kNil = "00000000-0000-0000-0000-000000000000";

class FakeContext : public ZorvSessionCheckContext {
public:
    std::optional<ZorvLoginAccessRights> loginAccess() const override { return access; }
    std::optional<QString> currentUserId() const override { return userId; }
    std::optional<ZorvVault> vaultById(const QString& id) const override {
        return vault && vault->id == id ? vault : std::nullopt;
    }
    std::optional<ZorvLoginAccessRights> access;
    std::optional<QString> userId;
    std::optional<ZorvVault> vault;
};

void setData(PartialConnectionModel& n, const QString& key, const QByteArray& json) {
    if (!n.data) {
        n.data.emplace();
    }
    n.data->insert(key, cm::RawJson{json});
}

Node pamNode(std::optional<qint64> pamType, std::optional<bool> unmanaged) {
    auto n = std::make_shared<PartialConnectionModel>();
    n->id = "pam-1";
    n->repositoryId = kVault;
    n->connectionType = cm::ConnectionType::PAM;
    n->permissions = std::make_shared<PartialConnectionPermissions>();
    n->permissions->canCheckout = true;
    if (pamType) {
        setData(*n, "pamConnectionType", QByteArray::number(*pamType));
    }
    if (unmanaged) {
        setData(*n, "isUnmanaged", *unmanaged ? "true" : "false");
    }
    return n;
}

ZorvPamCheckout checkout(PamCheckoutStatus status, const QString& user) {
    ZorvPamCheckout c;
    c.status = status;
    c.userID = user;
    return c;
}

class ZorvSessionChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZorvVault v;
        v.id = kVault;
        v.repositorySettings = std::make_shared<RepositorySettings>();
        v.repositorySettings->vaultSecurityLevel = 1;
        context->vault = v;
        ZorvSessionCheckContext::install(context);
    }
    void TearDown() override { ZorvSessionCheckContext::install(nullptr); }
    std::shared_ptr<FakeContext> context = std::make_shared<FakeContext>();
};

TEST_F(ZorvSessionChecksTest, PamCheckOutByAccountKindAndState) {
    struct Case {
        const char* name;
        std::optional<qint64> pamType;
        std::optional<bool> unmanaged;
        std::optional<PamCheckoutStatus> existing;
        bool canCheckout;
        bool expected;
    };
    const Case cases[] = {
        {"group kind, managed", 13, false, std::nullopt, true, false},
        {"group kind, unmanaged", 13, true, std::nullopt, true, true},
        {"certificate, managed", 6, false, std::nullopt, true, true},
        {"domain user, no flag", 3, std::nullopt, std::nullopt, true, true},
        {"no kind, no flag", std::nullopt, std::nullopt, std::nullopt, true, false},
        {"revoking never", 6, true, PamCheckoutStatus::Revoking, true, false},
        {"active already", 6, true, PamCheckoutStatus::Active, true, false},
        {"an ended one does not count", 6, false, PamCheckoutStatus::Ended, true, true},
        {"no right to check out", 6, true, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node n = pamNode(c.pamType, c.unmanaged);
        n->permissions->canCheckout = c.canCheckout;
        if (c.existing) {
            n->pamCheckouts = QList<ZorvPamCheckout>{checkout(*c.existing, "someone")};
        }
        EXPECT_EQ(ZorvSessionChecks::canPamCheckOut(n), c.expected);
    }
    EXPECT_FALSE(ZorvSessionChecks::canPamCheckOut(nullptr));
    Node notPam = pamNode(6, true);
    notPam->connectionType = cm::ConnectionType::RDPConfigured;
    EXPECT_FALSE(ZorvSessionChecks::canPamCheckOut(notPam));
}

TEST_F(ZorvSessionChecksTest, PamNeedsAnEligibleVault) {
    Node n = pamNode(6, false);
    EXPECT_TRUE(ZorvSessionChecks::isPamAllowed(n));
    EXPECT_EQ(ZorvSessionChecks::pamUnavailableMessage(n), QString());
    context->vault->repositorySettings->vaultSecurityLevel = 0;
    EXPECT_FALSE(ZorvSessionChecks::isPamAllowed(n));
    EXPECT_EQ(ZorvSessionChecks::pamUnavailableReasonKey(n), "PamEntriesRequireHighSecurityVault");
    EXPECT_FALSE(ZorvSessionChecks::pamUnavailableMessage(n).isEmpty());
    EXPECT_FALSE(ZorvSessionChecks::canPamCheckOut(n));
    // Folders and other types are not refused.
    Node folder = pamNode(std::nullopt, std::nullopt);
    folder->connectionSubType = "Group";
    EXPECT_TRUE(ZorvSessionChecks::isPamAllowed(folder));
    EXPECT_EQ(ZorvSessionChecks::pamUnavailableMessage(folder), QString());
    EXPECT_TRUE(ZorvSessionChecks::isPamAllowed(nullptr));
}

TEST_F(ZorvSessionChecksTest, ForcedCheckInsFollowOwnershipAndRights) {
    auto held = std::make_shared<PartialConnectionModel>();
    held->repositoryId = kVault;
    EXPECT_FALSE(ZorvSessionChecks::canForceCheckIn(held)); // no state list
    auto lock = std::make_shared<ConnectionStateInformationDetail>();
    lock->state = ConnectionStateType::LockEdit;
    held->connectionStateInformationDetail = QList<std::shared_ptr<ConnectionStateInformationDetail>>{lock};
    context->access = ZorvLoginAccessRights{true, false, false, false, {}};
    EXPECT_FALSE(ZorvSessionChecks::canForceCheckIn(held)); // not checked out
    auto out = std::make_shared<ConnectionStateInformationDetail>();
    out->state = ConnectionStateType::CheckOut;
    held->connectionStateInformationDetail->append(out);
    EXPECT_TRUE(ZorvSessionChecks::canForceCheckIn(held));
    context->access = ZorvLoginAccessRights{false, false, false, false, {kVault}};
    EXPECT_TRUE(ZorvSessionChecks::canForceCheckIn(held));
    context->access = ZorvLoginAccessRights{};
    EXPECT_FALSE(ZorvSessionChecks::canForceCheckIn(held));
    context->access.reset();
    EXPECT_FALSE(ZorvSessionChecks::canForceCheckIn(held));

    Node pam = pamNode(6, false);
    EXPECT_FALSE(ZorvSessionChecks::canPamForceCheckIn(pam)); // nothing active
    pam->pamCheckouts = QList<ZorvPamCheckout>{checkout(PamCheckoutStatus::Active, "u-1")};
    EXPECT_FALSE(ZorvSessionChecks::canPamForceCheckIn(pam));
    context->userId = "u-1";
    EXPECT_TRUE(ZorvSessionChecks::canPamForceCheckIn(pam));
    context->userId = "u-2";
    pam->permissions->canForceCheckin = true;
    EXPECT_TRUE(ZorvSessionChecks::canPamForceCheckIn(pam));
    pam->permissions->canForceCheckin = false;
    context->access = ZorvLoginAccessRights{false, true, false, false, {}};
    EXPECT_TRUE(ZorvSessionChecks::canPamForceCheckIn(pam));
}

TEST_F(ZorvSessionChecksTest, WebBasedSessions) {
    auto web = std::make_shared<PartialConnectionModel>();
    web->connectionType = cm::ConnectionType::WebBrowser;
    EXPECT_EQ(wait(ZorvSessionChecks::canOpenWebBasedSession(web)),
              (ZorvWebBasedSessionPermissions{true, false, true}));
    EXPECT_EQ(wait(ZorvSessionChecks::canOpenWebBasedSession(nullptr)), ZorvWebBasedSessionPermissions{});

    struct Case {
        const char* name;
        QByteArray application;
        QByteArray credential;
        std::optional<cm::SessionRecordingTarget> recordingTo;
        bool canOpenInWebView;
        bool isSessionRecordingRequired;
    };
    const QByteArray nil = "\"" + kNil.toLatin1() + "\"";
    const Case cases[] = {
        {"gateway by text position", "\"16\"", nil, std::nullopt, true, false},
        {"gateway by name", "\"QuorlenGateway\"", nil, std::nullopt, true, false},
        {"gateway by position", "16", nil, std::nullopt, true, false},
        {"another application", "7", nil, std::nullopt, false, false},
        {"a name that is not exact", "\"quorlengateway\"", nil, std::nullopt, false, false},
        {"credential the user cannot see", "16", "\"c-1\"", std::nullopt, false, false},
        {"local recording required", "16", nil, cm::SessionRecordingTarget::Local, false, true},
        {"remote recording is fine", "16", nil, cm::SessionRecordingTarget::Remote, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rdp = std::make_shared<PartialConnectionModel>();
        rdp->connectionType = cm::ConnectionType::RDPConfigured;
        setData(*rdp, "vpn", "{\"resolvedInheritedApplication\":" + c.application + "}");
        setData(*rdp, "credentialConnectionId", c.credential);
        if (c.recordingTo) {
            rdp->sessionRecordingSettings = std::make_shared<ZorvRecordingConnection>();
            rdp->sessionRecordingSettings->mode = cm::SessionRecordingMode::Required;
            rdp->sessionRecordingSettings->sessionRecordingTarget = c.recordingTo;
        }
        context->access.reset();
        const auto none = wait(ZorvSessionChecks::canOpenWebBasedSession(rdp));
        EXPECT_FALSE(none.canOpenSession); // neither access flag: screens offer nothing
        EXPECT_EQ(none.canOpenInWebView, c.canOpenInWebView);
        EXPECT_EQ(none.isSessionRecordingRequired, c.isSessionRecordingRequired);
        context->access = ZorvLoginAccessRights{false, false, false, true, {}};
        EXPECT_TRUE(wait(ZorvSessionChecks::canOpenWebBasedSession(rdp)).canOpenSession);
    }

    auto ssh = std::make_shared<PartialConnectionModel>();
    ssh->connectionType = cm::ConnectionType::SSHShell;
    ssh->permissions = std::make_shared<PartialConnectionPermissions>();
    ssh->permissions->canViewPassword = true;
    setData(*ssh, "vpn", "{\"resolvedInheritedApplication\":16}");
    EXPECT_TRUE(wait(ZorvSessionChecks::canOpenWebBasedSession(ssh)).canOpenInWebView);
    auto vnc = std::make_shared<PartialConnectionModel>();
    vnc->connectionType = cm::ConnectionType::VNC;
    EXPECT_EQ(wait(ZorvSessionChecks::canOpenWebBasedSession(vnc)), ZorvWebBasedSessionPermissions{});
}

} // namespace
} // namespace strovane::test
