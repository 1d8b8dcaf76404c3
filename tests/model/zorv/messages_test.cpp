#include "model/zorv/generated/all_records.h"
#include "model/zorv/logs.h"
#include "model/zorv/notifications.h"
#include "support/json_keys.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace strovane::zorv {
namespace {

struct FakeShell : NotificationClickShell {
    QStringList calls;
    std::optional<QString> selected = QStringLiteral("other");
    struct Intent {
        std::optional<QString> app, entry, vault;
        std::optional<bool> openNotifications;
    };
    std::optional<Intent> intent;

    QCoro::Task<void> showMainWindow() override {
        calls.append(QStringLiteral("show"));
        co_return;
    }
    std::optional<QString> findServerDataSource(const QString& id) override {
        if (id == QLatin1String("ds"))
            return id;
        return std::nullopt;
    }
    std::optional<QString> selectedDataSource() override { return selected; }
    void selectDataSource(const QString& id) override { calls.append(QStringLiteral("select ") + id); }
    std::optional<QString> vaultIdByName(const QString& name) override {
        if (name == QLatin1String("Ops"))
            return QStringLiteral("vault-ops");
        return std::nullopt;
    }
    void emitLaunchIntent(const std::optional<QString>& app, const std::optional<QString>& entry,
                          const std::optional<QString>& vault, std::optional<bool> open) override {
        intent = Intent{app, entry, vault, open};
    }
};

TEST(ServerNotificationClickTest, OpensTheEntryOrTheNotifications) {
    FakeShell shell;
    test::wait(actionWithPayload(QStringLiteral(R"({"zorvAppId":"ds","fields":[{"name":"lblVaultName","value":"Ops"},
        {"name":"lblEntryID","value":"e1"},{"name":"lblEntryID","value":"e2"}]})"),
                                 shell));
    EXPECT_EQ(shell.calls, (QStringList{"show", "select ds"}));
    ASSERT_TRUE(shell.intent);
    EXPECT_EQ(shell.intent->app, "ds");
    EXPECT_EQ(shell.intent->entry, "e1");
    EXPECT_EQ(shell.intent->vault, "vault-ops");
    EXPECT_FALSE(shell.intent->openNotifications);

    FakeShell same;
    same.selected = QStringLiteral("ds");
    test::wait(actionWithPayload(
        QStringLiteral(R"({"zorvAppId":"ds","fields":[{"name":"lblRepositoryID","value":"v9"}]})"), same));
    EXPECT_EQ(same.calls, (QStringList{"show"}));
    EXPECT_EQ(same.intent->vault, "v9");
    EXPECT_EQ(same.intent->openNotifications, true);

    for (const char* bad : {"", "[]", "\"text\"", R"({"zorvAppId":1})"}) {
        FakeShell failing;
        EXPECT_THROW(test::wait(actionWithPayload(QString::fromLatin1(bad), failing)), ReadError) << bad;
        EXPECT_TRUE(failing.calls.isEmpty()) << bad;
    }
}

TEST(ServerMessagesTest, RecordsAndPermissions) {
    const auto n = UserNotification::fromJson(QByteArrayView(R"({"status":1.0,"fields":[{"name":"lblEntryID"}]})"));
    EXPECT_FALSE(n.isUnread());
    EXPECT_TRUE(UserNotification::fromJson(QByteArrayView("{}")).isUnread());
    EXPECT_EQ(test::keysOf(n.toJsonText()).size(), 10);

    EXPECT_EQ(secureMessagePermissionOf(2), SecureMessagePermission::NoMessages);
    EXPECT_EQ(secureMessagePermissionOf(3), SecureMessagePermission::MessagesWithAttachments);
    EXPECT_EQ(secureMessagePermissionOf(std::nullopt), SecureMessagePermission::MessagesWithAttachments);

    Issue issue;
    issue.status = ConnectionStatusBehavior::Broken;
    const QStringList keys = test::keysOf(issue.toJsonText());
    EXPECT_EQ(keys.size(), 14);
    EXPECT_EQ(keys.first(), "attachments");
    EXPECT_EQ(keys.last(), "vaultId");
    EXPECT_TRUE(issue.toJsonText().contains(R"("priority":0)"));
    EXPECT_TRUE(issue.toJsonText().contains(R"("status":6)"));
}

TEST(ServerLogsTest, FailKeysSortFieldsAndTheGatewayLog) {
    EXPECT_EQ(failTypeTranslationKey(LoginAttemptFailType::BlackListed), "lblDisallowed");
    EXPECT_EQ(failTypeTranslationKey(LoginAttemptFailType::TwoFactorNotConfigured), "lblMultifactorIsNotConfigured");
    EXPECT_EQ(sortFieldText(LoginAttemptListFields::Source), "sourceName");
    EXPECT_EQ(LoginAttemptLogItem::fromJson(QByteArrayView(R"({"failType":13})")).failType,
              LoginAttemptFailType::BlackListed);
    EXPECT_NO_THROW(LoginAttemptLogItem::fromJson(QByteArrayView(R"({"failType":33})")));
    EXPECT_THROW(LoginAttemptLogItem::fromJson(QByteArrayView(R"({"failType":35})")), ReadError);

    const QByteArray log =
        gatewaySessionLog(QStringLiteral("gw"), QStringLiteral("s1"), QStringLiteral("e")).toJsonText();
    EXPECT_EQ(test::keysOf(log).size(), 63);
    EXPECT_TRUE(log.contains(R"("quorlenGatewaySessionId":"s1","duration":0,"id":"s1")"));
    EXPECT_TRUE(log.contains(R"("messageType":4)"));
    EXPECT_TRUE(log.contains(R"("cost":null)"));

    const auto page = PagedResult::fromJson(QByteArrayView("{}"));
    EXPECT_EQ(page.toJsonText().count("null"), 7);
    const auto history = VKJQAttachmentHistoryEntity::fromJson(QByteArrayView("{}"));
    EXPECT_EQ(history.toJsonText(), R"({"attachmentID":"","creationDate":null,"filename":"","historyType":"","id":"",)"
                                    R"("modifiedDate":null,"username":""})");
    EXPECT_FALSE(AttachmentHistoryActionResult::fromJson(QByteArrayView("{}")).saveResult);
    const auto content = ConnectionAttachmentContent::fromJson(QByteArrayView(R"({"connectionIds":["a","b"]})"));
    EXPECT_EQ(content.connectionIds, (QList<QString>{"a", "b"}));
    EXPECT_TRUE(content.toJsonText().startsWith(R"({"baseConnectionsInfos":null)"));
    const auto withNull = ConnectionAttachmentContent::fromJson(QByteArrayView(R"({"connectionObjects":[null,{}]})"));
    EXPECT_TRUE(withNull.toJsonText().contains(R"("connectionObjects":[null,{)"));
}

} // namespace
} // namespace strovane::zorv
