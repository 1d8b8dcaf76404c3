// Check-out records, the privileged-access service, the check-out challenge, request durations, sending,
// sealing, the next action and the deleted-entries report, against the fake server.

#include "services/zorv/zorv_admin_fixture.h"
#include "services/zorv/zorv_pam_service.h"

namespace strovane::test {
namespace {

using zorv::PamCheckoutStatus;
using zorv::ZorvOpenSessionNextStep;
using zorv::ZORVPamService;
using zorv::ZORVService;

class ZorvPamActionsTest : public ZorvAdminFixture {
protected:
    static constexpr const char* kActive = "91000000-0000-4000-8000-000000000001";
    static constexpr const char* kCredential = "92000000-0000-4000-8000-000000000001";
};

TEST_F(ZorvPamActionsTest, CheckoutRecordsAreReadChangedAndListed) {
    std::optional<zorv::ZorvPamCheckout> checkout = wait(ZORVService::getCheckoutFromId(kActive));
    ASSERT_TRUE(checkout);
    EXPECT_EQ(checkout->status, PamCheckoutStatus::Active);

    checkout->status = PamCheckoutStatus::Granted;
    std::optional<zorv::ZorvCheckoutUpdate> update = wait(ZORVService::updateCheckout(*checkout));
    ASSERT_TRUE(update);
    EXPECT_FALSE(update->error);
    EXPECT_EQ(update->checkout->status, PamCheckoutStatus::Granted);
    ASSERT_EQ(notices->events.size(), 1);
    EXPECT_EQ(notices->events[0].type, "PamCheckoutAction");
    EXPECT_EQ(notices->events[0].subtype, "Approve");

    checkout->status = PamCheckoutStatus::Ended;
    wait(ZORVService::updateCheckout(*checkout));
    EXPECT_FALSE(notices->events.last().subtype);

    const zorv::ZorvCheckoutsList list = wait(ZORVService::getCheckoutsList());
    EXPECT_TRUE(list.success);
    EXPECT_EQ(list.checkouts.size(), 2);
    EXPECT_EQ(last("/api/pam/checkouts/summary").query, "pamVaultId=");
    FakeZorvServer::Fault cut;
    cut.kind = FakeZorvServer::Fault::Kind::truncate;
    server.setFault("GET", "/api/pam/checkouts/summary", cut);
    EXPECT_EQ(wait(ZORVService::getCheckoutsList()).error,
              QStringLiteral("Error getting Checkouts. Please try again later"));
}

TEST_F(ZorvPamActionsTest, ActionSubtypesFollowTheCheckoutStatus) {
    using S = zorv::PamCheckoutActionSubtype;
    const std::pair<PamCheckoutStatus, std::optional<S>> table[] = {{PamCheckoutStatus::Granted, S::Approve},
                                                                    {PamCheckoutStatus::Active, S::Approve},
                                                                    {PamCheckoutStatus::Denied, S::Deny},
                                                                    {PamCheckoutStatus::RequestCanceled, S::Cancel},
                                                                    {PamCheckoutStatus::Pending, S::AssignReviewer},
                                                                    {PamCheckoutStatus::Ended, std::nullopt},
                                                                    {PamCheckoutStatus::Invalid, std::nullopt},
                                                                    {PamCheckoutStatus::Revoking, std::nullopt}};
    for (const auto& [status, subtype] : table) {
        EXPECT_EQ(zorv::pamCheckoutActionSubtypeFromStatus(status), subtype) << static_cast<int>(status);
    }
}

TEST_F(ZorvPamActionsTest, CheckoutConditionsFollowTheServerVersionAndAccountsAreCounted) {
    setServerVersion(QStringLiteral("2024.3.0.0"));
    std::optional<zorv::ZorvCheckoutConditions> conditions = wait(ZORVService::getCheckoutCredentials(kCredential));
    ASSERT_TRUE(conditions);
    ASSERT_TRUE(std::holds_alternative<zorv::PamCheckoutPolicy>(*conditions));
    EXPECT_EQ(std::get<zorv::PamCheckoutPolicy>(*conditions).checkoutMFAMode, cm::CheckoutMFAMode::Mandatory);
    setServerVersion(QStringLiteral("2024.2.0.0"));
    conditions = wait(ZORVService::getCheckoutCredentials(kCredential));
    ASSERT_TRUE(conditions);
    ASSERT_TRUE(std::holds_alternative<zorv::PamCheckoutCredentials>(*conditions));
    EXPECT_EQ(std::get<zorv::PamCheckoutCredentials>(*conditions).domainName->size(), 2);

    const std::pair<QByteArray, qint64> counts[] = {{"12", 12}, {R"("12")", 12}, {R"("twelve")", 0}, {"{}", 0}};
    for (const auto& [body, expected] : counts) {
        answer("GET", "/api/pam/credentials/count", 200, body);
        EXPECT_EQ(wait(ZORVService::getPamAccountCount(QStringLiteral("v 1"))), expected) << body.constData();
    }
    EXPECT_EQ(last("/api/pam/credentials/count").queryValues("pamVaultId"), QStringList{"v 1"});
}

TEST_F(ZorvPamActionsTest, CheckoutsAndExtensionsAreCreatedWithStatus201Only) {
    zorv::ZorvPamCheckout request;
    request.credentialID = QString::fromLatin1(kCredential);
    request.reason = QStringLiteral("Patch window");
    std::optional<zorv::ZorvPamCheckout> created = wait(ZORVPamService::postCheckout(request));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->status, PamCheckoutStatus::Pending);
    answer("POST", "/api/pam/checkouts", 200, R"({"id":"x","status":1})");
    EXPECT_FALSE(wait(ZORVPamService::postCheckout(request)));

    zorv::ZorvPamCheckoutExtension extension;
    extension.requestedDuration = 30;
    EXPECT_TRUE(wait(ZORVPamService::postCheckoutExtension(kActive, extension)));
    EXPECT_EQ(notices->events.last().type, "PamCheckoutExtension");
    EXPECT_EQ(notices->events.last().subtype, "Request");
    EXPECT_EQ(wait(ZORVPamService::getCheckoutExtensions(QString::fromLatin1(kActive))).size(), 2);

    const QString ext = QStringLiteral("93000000-0000-4000-8000-000000000001");
    std::optional<zorv::ZorvPamCheckoutExtension> approved =
        wait(ZORVPamService::approveCheckoutExtension(ext, 45, QStringLiteral("ok")));
    ASSERT_TRUE(approved);
    EXPECT_EQ(approved->grantedDuration, 45);
    EXPECT_EQ(bodyOf(last("/api/pam/checkout-extensions/" + ext + "/approve")).value("approverMessage"), "ok");
    EXPECT_TRUE(wait(ZORVPamService::cancelCheckoutExtension(ext)));
    EXPECT_TRUE(last("/api/pam/checkout-extensions/" + ext + "/cancel").body.isEmpty());
    EXPECT_TRUE(wait(ZORVPamService::assignCheckoutExtensionReviewer(ext, QStringLiteral("r1"))));
    EXPECT_EQ(bodyOf(last("/api/pam/checkout-extensions/" + ext + "/assign-reviewer")).value("reviewerID"), "r1");
    EXPECT_EQ(notices->events.last().subtype, "AssignReviewer");

    EXPECT_TRUE(wait(ZORVPamService::cancelCheckout(*created)));
    EXPECT_EQ(notices->events.last().subtype, "Cancel");
}

TEST_F(ZorvPamActionsTest, AccountSecretsAndListsOfThePrivilegedAccessService) {
    EXPECT_EQ(wait(ZORVPamService::getPamPassword(kCredential)), QStringLiteral("Brine-Anchor-77"));
    EXPECT_FALSE(log.text().contains("Brine-Anchor-77"));
    EXPECT_FALSE(wait(ZORVPamService::getPamPassword(QStringLiteral("unknown"))));
    EXPECT_EQ(wait(ZORVPamService::getPamResolvedOtp(kCredential, {}, true))->code, QStringLiteral("492817"));
    EXPECT_EQ(last(QStringLiteral("/api/pam/otp/resolve/") + kCredential).query, "includeOtpInfo=true");
    EXPECT_EQ(wait(ZORVPamService::getActivePamCheckouts(QString::fromLatin1(kCredential))).size(), 1);
    EXPECT_EQ(last("/api/pam/checkouts").queryValues("status"), QStringList{"4"});
    const int before = server.count();
    EXPECT_TRUE(wait(ZORVPamService::getActivePamCheckouts(std::nullopt)).isEmpty());
    EXPECT_FALSE(wait(ZORVPamService::getCheckoutSummary(std::nullopt)));
    EXPECT_EQ(server.count(), before);
    EXPECT_EQ(wait(ZORVPamService::getApprovers(kCredential)).size(), 1);
    EXPECT_TRUE(wait(ZORVPamService::getCheckoutPolicy(kCredential)));
    EXPECT_TRUE(wait(ZORVPamService::getPamGlobalSettings()));
}

TEST_F(ZorvPamActionsTest, TheCheckoutChallengeSendsTheCodeWithoutSpaces) {
    const QList<zorv::ConfiguredMfaMethod> methods = wait(zorv::Zorv2FaService::getCheckoutConfiguredMethods());
    ASSERT_EQ(methods.size(), 1);
    EXPECT_TRUE(methods[0].isDefault);
    answer("POST", "/api/2fa/send-challenge", 200, R"({"result":0})");
    EXPECT_TRUE(wait(zorv::Zorv2FaService::sendCheckoutChallenge(methods[0].id)));
    EXPECT_EQ(wait(zorv::Zorv2FaService::validateCheckoutChallenge(methods[0].id, QStringLiteral("123 456"))),
              QStringLiteral("mfa-token-of-the-fake-server"));
    EXPECT_EQ(bodyOf(last("/api/2fa/validate-challenge")).value("code"), "123456");
    EXPECT_FALSE(wait(zorv::Zorv2FaService::validateCheckoutChallenge(methods[0].id, QStringLiteral("000000"))));
}

TEST_F(ZorvPamActionsTest, ARequestedTimeFrameMustStartBeforeItEnds) {
    zorv::RequestDurationService service;
    zorv::RequestDurationModel model;
    model.startDate = QDateTime(QDate(2026, 12, 18), QTime(9, 0));
    model.endDate = model.startDate;
    EXPECT_TRUE(service.validateTime(model));
    model.timeFrame = true;
    EXPECT_FALSE(service.validateTime(model));
    ASSERT_EQ(notices->dialogs.size(), 1);
    EXPECT_EQ(notices->dialogs[0],
              std::pair(QStringLiteral("gbError"), QStringLiteral("TheStartTimeMustBeLowerThanTheEndTime")));
    model.endDate = model.startDate.addSecs(60);
    EXPECT_TRUE(service.validateTime(model));
}

// ---- sending ----

TEST_F(ZorvPamActionsTest, TheMultipartFormHoldsItsFieldsInOrderAndTheFileUnderItsBaseName) {
    zorv::QuorlenSendMessage message;
    message.message = QStringLiteral("the secret");
    message.passphrase = QString();
    message.connectionID = QString();
    message.recipientsEmails = QList<QString>{"a@harbour.example", "", "b@harbour.example"};
    const zorv::QuorlenSendResult sent = wait(ZORVService::sendQuorlenMessageWithFile(
        message, zorv::ZorvUploadFile{QStringLiteral("/home/mara/../report.pdf"), QByteArray("%PDF\x00\xff", 6)}));
    EXPECT_TRUE(sent.success);
    const RecordedRequest r = last("/api/quorlen-send/send-message-with-file");
    QStringList names;
    for (const RecordedRequest::Part& part : r.multipartParts()) {
        names.append(part.name);
    }
    EXPECT_EQ(names, (QStringList{"message", "passphrase", "allowRecipientToDeleteMessage", "duration",
                                  "recipientsEmails", "recipientsEmails", "Attachment"}));
    const QList<RecordedRequest::Part> parts = r.multipartParts();
    EXPECT_EQ(parts[3].content, "86400");
    EXPECT_EQ(parts[2].content, "false");
    EXPECT_EQ(parts[6].fileName, "report.pdf");
    EXPECT_EQ(parts[6].content, QByteArray("%PDF\x00\xff", 6));
    EXPECT_TRUE(r.hasExactHeader("x-Request-Name"));
    EXPECT_EQ(notices->events.last().subtype2, "ViaEmail");
    EXPECT_FALSE(log.text().contains("the secret"));
}

TEST_F(ZorvPamActionsTest, SendOutcomes) {
    zorv::QuorlenSendMessage message;
    message.message = QStringLiteral("m");
    EXPECT_TRUE(wait(ZORVService::sendQuorlenSendMessage(message)).success);
    answer("POST", "/api/quorlen-send/send-message", 200,
           FakeZorvServer::envelope(QJsonValue::Null, 0, "No recipient"));
    const zorv::QuorlenSendResult refused = wait(ZORVService::sendQuorlenSendMessage(message));
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.error, QStringLiteral("No recipient"));

    const zorv::QuorlenSendLinkResult link = wait(ZORVService::quorlenSendCreateLinkWithFile(message, std::nullopt));
    EXPECT_EQ(link.url, QStringLiteral("https://send.harbour.example/s/7Hq2"));
    EXPECT_EQ(notices->events.last().subtype2, "ShareableLink");
    answer("POST", "/api/quorlen-send/create-link-with-file", 500, R"({"oops":1})");
    const zorv::QuorlenSendLinkResult failed = wait(ZORVService::quorlenSendCreateLinkWithFile(message, std::nullopt));
    EXPECT_FALSE(failed.url);
    EXPECT_FALSE(failed.error);
    EXPECT_EQ(log.count("quorlenSendCreateLinkWithFile failed - Status: "), 1);

    EXPECT_TRUE(wait(ZORVService::quorlenSendAttachment(message, QStringLiteral("att"))).url);
    EXPECT_EQ(notices->events.last().subtype2, "ShareableLink");
    message.recipientsEmails = QList<QString>{"a@harbour.example"};
    wait(ZORVService::quorlenSendAttachment(message, QStringLiteral("att")));
    EXPECT_EQ(notices->events.last().subtype2, "ViaEmail");
    answer("POST", "/api/attachment/att/send", 200, FakeZorvServer::envelope(QJsonValue::Null, 0, "Too large"));
    EXPECT_EQ(wait(ZORVService::quorlenSendAttachment(message, QStringLiteral("att"))).error,
              QStringLiteral("Too large"));
    EXPECT_EQ(log.count("quorlenSendAttachment - unexpected result"), 1);
}

// ---- sealing, next action, reports ----

TEST_F(ZorvPamActionsTest, NextActionCodesMapToTheStepsOfOpeningASession) {
    const std::pair<int, std::optional<ZorvOpenSessionNextStep>> table[] = {
        {0, std::nullopt},
        {1, ZorvOpenSessionNextStep::OPEN_SESSION},
        {2, ZorvOpenSessionNextStep::CHECKOUT_ENTRY},
        {3, ZorvOpenSessionNextStep::CHECKOUT_CREDENTIAL},
        {4, ZorvOpenSessionNextStep::CHECKOUT_CREDENTIAL},
        {5, ZorvOpenSessionNextStep::CHECKOUT_CREDENTIAL},
        {6, ZorvOpenSessionNextStep::CHECKOUT_CREDENTIAL},
        {7, ZorvOpenSessionNextStep::TEMPORARY_ACCESS_REQUEST_WAITING_APPROVAL},
        {8, ZorvOpenSessionNextStep::TEMPORARY_ACCESS_REQUEST_CREATE},
        {9, ZorvOpenSessionNextStep::PAM_MODULE_NOT_AVAILABLE},
        {10, ZorvOpenSessionNextStep::PROMPT_CONNECTION},
        {11, ZorvOpenSessionNextStep::PROMPT_PASSWORD_LIST},
        {12, ZorvOpenSessionNextStep::ENTRY_CONNECTION_TYPE_NOT_AVAILABLE_PAM_BROKERING},
        {13, std::nullopt},
    };
    for (const auto& [code, step] : table) {
        server.admin.nextActions.insert("e", QJsonObject{{"nextAction", code}, {"credentialLabel", "svc"}});
        const std::optional<zorv::ZorvNextStepSessionAction> action =
            wait(ZORVService::getNextAction(QStringLiteral("e")));
        EXPECT_EQ(action ? std::optional(action->nextStep) : std::nullopt, step) << code;
    }
    EXPECT_EQ(last("/api/connection/e/next-action").query, "skiplaneConnection=3");
    EXPECT_TRUE(notices->flushbars.isEmpty());
    EXPECT_EQ(log.count("getNextAction"), 1);
}

TEST_F(ZorvPamActionsTest, NextActionFailuresShowTheServersMessageOrTheGenericOne) {
    answer("GET", "/api/connection/e/next-action", 200, FakeZorvServer::envelope(QJsonValue::Null, 1));
    EXPECT_FALSE(wait(ZORVService::getNextAction(QStringLiteral("e"))));
    EXPECT_TRUE(notices->flushbars.isEmpty());
    answer("GET", "/api/connection/e/next-action", 200, FakeZorvServer::envelope(QJsonValue::Null, 0));
    EXPECT_FALSE(wait(ZORVService::getNextAction(QStringLiteral("e"))));
    ASSERT_EQ(notices->flushbars.size(), 1);
    EXPECT_EQ(notices->flushbars[0].second, 3000);
    EXPECT_FALSE(notices->flushbars[0].first.isEmpty());
    EXPECT_FALSE(wait(ZORVService::getNextAction(std::nullopt)));
}

TEST_F(ZorvPamActionsTest, SealingUnsealingAndConversion) {
    EXPECT_TRUE(wait(ZORVService::sealEntry(QStringLiteral("e1"), app)));
    const RecordedRequest seal = last("/api/connection/seal/e1");
    EXPECT_EQ(seal.body, QByteArray(R"("{\"id\": e1}")"));
    EXPECT_EQ(seal.header("accept"), "application/json");
    answer("POST", "/api/connection/seal/e2", 200, FakeZorvServer::envelope(QJsonValue::Null, 0));
    EXPECT_TRUE(wait(ZORVService::sealEntry(QStringLiteral("e2"), app)));
    EXPECT_TRUE(wait(ZORVService::unsealEntry(QStringLiteral("e1"))));
    EXPECT_TRUE(wait(ZORVService::convertLegacyWebsiteEntry(QStringLiteral("e1"))));
    const int before = server.count();
    EXPECT_FALSE(wait(ZORVService::convertLegacyWebsiteEntry(QString())));
    EXPECT_EQ(server.count(), before);
}

TEST_F(ZorvPamActionsTest, TheDeletedEntriesReportKeepsTheRowsThatReadAndEncodesItsFilter) {
    zorv::ZorvDeletedEntriesQuery query;
    query.filter = QStringLiteral("old & retired #2");
    query.sortField = QStringLiteral("name");
    query.vaultId = QStringLiteral("3e1f5a7b-9c2d-4e6f-8a0b-1c3d5e7f9a2b");
    std::optional<zorv::ZorvDeletedEntriesPage> page = wait(ZORVService::getDeletedEntriesLogs(query));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->totalCount, 2);
    ASSERT_EQ(page->rows.size(), 2);
    EXPECT_EQ(page->rows[0].id, 4101);
    const RecordedRequest r = last("/api/v3/reports/deleted-entries-logs");
    EXPECT_EQ(r.queryValues("filter"), QStringList{"old & retired #2"});
    EXPECT_EQ(r.queryValues("pageNumber"), QStringList{"1"});

    QJsonArray rows = server.admin.deletedEntries;
    rows.append(QJsonObject{{"id", 4103}, {"connectionType", "not a number"}});
    answer("GET", "/api/v3/reports/deleted-entries-logs", 200,
           QJsonDocument(QJsonObject{{"data", rows}, {"totalCount", 10}}).toJson(QJsonDocument::Compact));
    page = wait(ZORVService::getDeletedEntriesLogs(query));
    EXPECT_EQ(page->totalCount, 10);
    EXPECT_EQ(page->rows.size(), 2);
    EXPECT_EQ(log.count("getDeletedEntriesLogs: failed to parse row 4103"), 1);
    answer("GET", "/api/v3/reports/deleted-entries-logs", 200, "[]");
    page = wait(ZORVService::getDeletedEntriesLogs(query));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->totalCount, 0);
    EXPECT_EQ(log.count("getDeletedEntriesLogs: failed to parse response"), 1);

    const std::optional<QByteArray> csv = wait(ZORVService::exportDeletedEntriesLogs(query));
    ASSERT_TRUE(csv);
    EXPECT_TRUE(csv->startsWith("Name,Deleted by"));
    const RecordedRequest exported = last("/api/v3/reports/deleted-entries-logs/export");
    EXPECT_TRUE(exported.queryValues("pageNumber").isEmpty());
    EXPECT_EQ(exported.header("accept"), "text/csv, application/json, text/plain, */*");
    answer("GET", "/api/v3/reports/deleted-entries-logs/export", 404, "{}");
    EXPECT_FALSE(wait(ZORVService::exportDeletedEntriesLogs(query)));
    EXPECT_EQ(log.count("exportDeletedEntriesLogs: failed with status "), 1);

    EXPECT_TRUE(wait(ZORVService::resurrectDeletedEntry(QStringLiteral("c1"), 4101)));
    EXPECT_EQ(last("/api/connection/partial/resurrect/c1/4101").query, "resurrectParent=false&resurrectChildren=false");
    EXPECT_TRUE(wait(ZORVService::deleteDeletedEntryPermanently(QStringLiteral("c1"), 4101, QStringLiteral("v1"))));
    const QJsonObject body = bodyOf(last("/api/connection/deleted-entries/delete"));
    EXPECT_EQ(body.value("historyID"), 4101);
    EXPECT_EQ(body.value("repositoryID"), "v1");
}

TEST_F(ZorvPamActionsTest, ADocumentIsSavedThenUploadedAsRawBytesUnderAnEncodedName) {
    cm::AttachmentItem item;
    item.setConnectionID(QStringLiteral("a0000000-0000-4000-8000-000000000001"));
    item.setFilename(QStringLiteral("scan.pdf"));
    item.setSize(6);
    item.setCreatedBy(QStringLiteral("mara.olsen"));
    const std::optional<QJsonObject> saved = wait(ZORVService::saveAttachment(item));
    ASSERT_TRUE(saved);
    EXPECT_EQ(last("/api/attachment/save").query, "private=false&useSensitiveMode=true");
    EXPECT_EQ(bodyOf(last("/api/attachment/save")).value("isPrivate"), true);
    const QString id = saved->value("id").toString();
    const QByteArray bytes("\x00\x01\xfe\xff\x80z", 6);
    EXPECT_TRUE(wait(ZORVService::uploadAttachmentDocument(id, zorv::ZorvUploadFile{"scan.pdf", bytes},
                                                           QStringLiteral("my \"scan\".pdf"))));
    const RecordedRequest upload = last("/api/attachment/" + id + "/document");
    EXPECT_EQ(upload.body, bytes);
    EXPECT_EQ(upload.header("content-disposition"), "inline; filename=\"my%20%22scan%22.pdf\"");
    answer("POST", "/api/attachment/" + id + "/document", 200, "not json");
    EXPECT_FALSE(wait(ZORVService::uploadAttachmentDocument(id, zorv::ZorvUploadFile{"scan.pdf", bytes}, {})));
}

} // namespace
} // namespace strovane::test
