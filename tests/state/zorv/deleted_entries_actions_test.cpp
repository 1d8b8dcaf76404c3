#include "state/zorv/deleted_entries_actions.h"

#include "state/zorv/fake_zorv_state.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace strovane;
using namespace strovane::zorv;
using strovane::test::wait;

namespace {

class FakeUi : public DeletedEntriesActionsUi {
public:
    bool answer = true;
    bool shown = true;
    std::optional<bool> saveOutcome = true;
    bool saveCancelled = false;
    QStringList events;
    QString proposedName;

    QCoro::Task<bool> confirm(QString title, QString content, bool destructive, QString, QString) override {
        events.append(QStringLiteral("confirm %1 %2%3").arg(title, content, destructive ? " !" : ""));
        co_return answer;
    }
    bool isShown() const override { return shown; }
    void showToast(QString message, bool success, std::chrono::milliseconds duration) override {
        events.append(QStringLiteral("toast %1 %2 %3").arg(message).arg(success).arg(duration.count()));
    }
    void showLoader() override { events.append(QStringLiteral("loader on")); }
    void hideLoader() override { events.append(QStringLiteral("loader off")); }
    QCoro::Task<std::optional<bool>> saveFileViaSaveDialog(QString name, QStringList, BytesCallback bytes) override {
        proposedName = name;
        if (saveCancelled)
            co_return std::nullopt;
        QCoro::Task<std::optional<QByteArray>> read = bytes();
        const std::optional<QByteArray> data = co_await std::move(read);
        co_return data.has_value() && *saveOutcome;
    }
};

DeletedEntriesLogItem item(bool withId = true, bool withVault = true) {
    DeletedEntriesLogItem i;
    i.connectionId = QStringLiteral("c1");
    if (withId)
        i.id = 7;
    if (withVault)
        i.vaultId = QStringLiteral("v1");
    i.name = QStringLiteral("Web");
    return i;
}

} // namespace

TEST(DeletedEntriesActionsTest, RestoreAndDeleteAskFirstAndNeedTheirIdentifiers) {
    struct Case {
        const char* name;
        bool permanent;
        bool confirm;
        DeletedEntriesLogItem item;
        bool serverAnswer;
        bool expected;
        QStringList calls;
        bool toast;
    };
    const Case cases[] = {
        {"restored", false, true, item(), true, true, {"restore c1 7"}, true},
        {"cancelled", false, false, item(), true, false, {}, false},
        {"no row id", false, true, item(false), true, false, {}, false},
        {"refused", false, true, item(), false, false, {"restore c1 7"}, true},
        {"restore needs no vault", false, true, item(true, false), true, true, {"restore c1 7"}, true},
        {"deleted", true, true, item(), true, true, {"delete c1 7 v1"}, true},
        {"delete needs the vault", true, true, item(true, false), true, false, {}, false},
    };
    for (const Case& c : cases) {
        FakeUi ui;
        ui.answer = c.confirm;
        test::FakeServerCalls server;
        server.restoreAnswer = server.deleteAnswer = c.serverAnswer;
        const bool result = wait(c.permanent ? DeletedEntriesActions::deletePermanently(ui, server, c.item)
                                             : DeletedEntriesActions::restoreEntry(ui, server, c.item));
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_EQ(server.deletedCalls, c.calls) << c.name;
        EXPECT_EQ(ui.events.first(), c.permanent ? "confirm lblDeleteEntry DoYouReallyWantToDeleteX !"
                                                 : "confirm lblRestore DoYouReallyWantToRestoreValue")
            << c.name;
        const QString toast = c.expected ? "toast lblSuccess 1 3000" : "toast AnErrorOccured 0 3000";
        EXPECT_EQ(ui.events.contains(toast), c.toast) << c.name;
    }
}

TEST(DeletedEntriesActionsTest, NoToastOnceTheScreenIsGone) {
    FakeUi ui;
    ui.shown = false;
    test::FakeServerCalls server;
    EXPECT_TRUE(wait(DeletedEntriesActions::restoreEntry(ui, server, item())));
    EXPECT_EQ(ui.events.size(), 1);
}

TEST(DeletedEntriesActionsTest, CsvFileNameDropsTrailingDotsEllipsesAndSpaces) {
    const struct {
        const char* title;
        const char* expected;
    } cases[] = {{"View deleted", "View deleted.csv"},
                 {"View deleted...", "View deleted.csv"},
                 {"Gelöschte anzeigen\u2026 ", "Gelöschte anzeigen.csv"},
                 {"v1.2 items. . ", "v1.2 items.csv"}};
    for (const auto& c : cases)
        EXPECT_EQ(DeletedEntriesActions::csvFileName(QString::fromUtf8(c.title)), QString::fromUtf8(c.expected));
}

TEST(DeletedEntriesActionsTest, DownloadReportsTheOutcomeAndSendsTheSortOrder) {
    struct Case {
        bool cancel;
        std::optional<QByteArray> bytes;
        bool ascending;
        QStringList expectedEvents;
        QList<int> sortOrders;
    };
    const Case cases[] = {
        {false, QByteArray("a,b\n"), true, {"loader on", "loader off", "toast lblDownloadCompleted 1 3000"}, {1}},
        {false, std::nullopt, false, {"loader on", "loader off", "toast ErrorDownloadingFile 0 3000"}, {-1}},
        {true, QByteArray("x"), true, {}, {}},
    };
    for (const Case& c : cases) {
        FakeUi ui;
        ui.saveCancelled = c.cancel;
        test::FakeServerCalls server;
        server.exportBytes = c.bytes;
        wait(DeletedEntriesActions::downloadCsv(ui, server, std::nullopt, c.ascending,
                                                fieldName(DeletedEntriesListFields::creationDate),
                                                QStringLiteral("v")));
        EXPECT_EQ(ui.events, c.expectedEvents);
        EXPECT_EQ(server.exportSortOrders, c.sortOrders);
        EXPECT_EQ(ui.proposedName, "lblViewDeleted.csv");
    }
}
