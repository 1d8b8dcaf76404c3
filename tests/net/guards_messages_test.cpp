#include "net_fixture.h"

#include "net/messages/error_message_helper.h"

using namespace strovane;
using namespace strovane::test;

namespace {
class GuardsTest : public NetFixture {};
} // namespace

TEST_F(GuardsTest, StaleKeyGivesUpAfterTwoAttempts) {
    for (int i = 0; i < 3; ++i) {
        wait(VandryStaleKeyGuard::onInvalidVandryHash("c1"));
    }
    EXPECT_EQ(shell->loads.size(), 2);
    EXPECT_EQ(log.count("[VandryStaleKey] gave up refreshing c1 after 2 attempts"), 1);
    VandryStaleKeyGuard::markValid("c1");
    wait(VandryStaleKeyGuard::onInvalidVandryHash("c1"));
    EXPECT_EQ(shell->loads.size(), 3);
}

TEST_F(GuardsTest, StaleKeyFailureIsLoggedWhenTheShellIsNotUp) {
    services.shell.reset();
    reinstall();
    wait(VandryStaleKeyGuard::onInvalidVandryHash("c1"));
    EXPECT_EQ(log.count("[VandryStaleKey] refresh failed: RefHolder not initialized"), 1);
}

TEST_F(GuardsTest, PromptLoginShowsOncePerOrganisationAndOnlyForTheSelectedOne) {
    wait(VandryPromptLoginGuard::onSignInRequired("c1", 28));
    EXPECT_FALSE(VandryPromptLoginGuard::isPending("c1"));
    EXPECT_TRUE(shell->loads.isEmpty());

    apps->selected = SelectedApplicationContextInfo{QStringLiteral("c1"), 2};
    for (int i = 0; i < 10; ++i) {
        wait(VandryPromptLoginGuard::onSignInRequired("c1", 28));
    }
    EXPECT_EQ(shell->loads, QList<int>{28});
    EXPECT_EQ(log.count("[VandryPromptLogin] c1 requires a new sign-in (ForbidResultReason.PromptLoginRequired)"), 1);
    VandryPromptLoginGuard::markSignedIn("c1");
    wait(VandryPromptLoginGuard::onSignInRequired("c1", 2));
    EXPECT_EQ(shell->loads, (QList<int>{28, 2}));
}

TEST_F(GuardsTest, HttpErrorMapsEachKind) {
    auto request = std::make_shared<const HttpRequest>();
    struct Case {
        ErrorObject error;
        QString expected;
    };
    const std::vector<Case> cases = {
        {InnerError(SocketError{"refused"}), "PleaseVerifyYourInternetConnection"},
        {InnerError(HttpProtocolError{"loop"}), "CouldNotFindTheDataTryAgainLater"},
        {InnerError(FormatError{"bad"}), "BadResponseFormatContactSupport"},
        {QString("A ready message"), "A ready message"},
        {InnerError(TlsHandshakeError{"CERTIFICATE_VERIFY_FAILED: self signed"}),
         "CertificateValidationFailedCheckWithAdministrator"},
        {InnerError(TlsHandshakeError{"handshake failure"}), "SecureConnectionFailedPleaseCheckYourNetworkSettings"},
        {TransportFailure(request, FailureKind::connectionTimeout), "PleaseVerifyYourInternetConnection"},
        {TransportFailure(request, FailureKind::unknown, FormatError{"x"}), "BadResponseFormatContactSupport"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorMessageHelper::httpError(c.error), c.expected);
    }
    EXPECT_EQ(log.count("CERTIFICATE_VERIFY_FAILED: self signed"), 1);
}

TEST_F(GuardsTest, CloudStatusNoticeJoinsMessages) {
    EXPECT_EQ(wait(ErrorMessageHelper::cloudConnectionError()), "lblCouldNotReachCloud");
    EXPECT_EQ(wait(ErrorMessageHelper::withCloudOutageNotice("Failed")), "Failed");
    shell->status = CloudStatusReport{CloudServiceStatus::maintenance, {"API", "Vaults"}};
    EXPECT_EQ(wait(ErrorMessageHelper::withCloudOutageNotice("Failed")), "Failed\n\nCloudServiceMaintenance");
    EXPECT_EQ(wait(ErrorMessageHelper::withCloudOutageNotice("Failed\n\nCloudServiceMaintenance")),
              "Failed\n\nCloudServiceMaintenance");
    EXPECT_EQ(wait(ErrorMessageHelper::cloudConnectionError(ErrorObject(QString("x")))), "CloudServiceMaintenance");
    EXPECT_EQ(log.count("Quorlen Cloud maintenance detected — API, Vaults"), 3);
}
