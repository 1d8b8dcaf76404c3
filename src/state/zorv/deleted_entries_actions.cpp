#include "state/zorv/deleted_entries_actions.h"

#include "core/i18n/translate.h"

#include <QRegularExpression>

namespace strovane::zorv {

namespace {
constexpr std::chrono::milliseconds kToastDuration{3000};

// Shown while the screen is still there: the result of the server call, success or error.
void reportOutcome(DeletedEntriesActionsUi& ui, bool ok) {
    if (!ui.isShown())
        return;
    ui.showToast(Translate(ok ? QStringLiteral("lblSuccess") : QStringLiteral("AnErrorOccured")), ok, kToastDuration);
}
} // namespace

QCoro::Task<bool> DeletedEntriesActions::restoreEntry(DeletedEntriesActionsUi& ui, ZorvServerCalls& server,
                                                      DeletedEntriesLogItem item) {
    QCoro::Task<bool> dialog = ui.confirm(
        Translate(QStringLiteral("lblRestore")),
        Translate(QStringLiteral("DoYouReallyWantToRestoreValue"), QStringList{item.name.value_or(QString())}), false,
        Translate(QStringLiteral("lblConfirm")), Translate(QStringLiteral("lblCancel")));
    const bool confirmed = co_await std::move(dialog);
    if (!confirmed)
        co_return false;
    if (!item.connectionId || !item.id)
        co_return false;
    QCoro::Task<bool> call = server.resurrectDeletedEntry(*item.connectionId, *item.id);
    const bool ok = co_await std::move(call);
    reportOutcome(ui, ok);
    co_return ok;
}

QCoro::Task<bool> DeletedEntriesActions::deletePermanently(DeletedEntriesActionsUi& ui, ZorvServerCalls& server,
                                                           DeletedEntriesLogItem item) {
    QCoro::Task<bool> dialog =
        ui.confirm(Translate(QStringLiteral("lblDeleteEntry")),
                   Translate(QStringLiteral("DoYouReallyWantToDeleteX"), QStringList{item.name.value_or(QString())}),
                   true, Translate(QStringLiteral("lblConfirm")), Translate(QStringLiteral("lblCancel")));
    const bool confirmed = co_await std::move(dialog);
    if (!confirmed)
        co_return false;
    if (!item.connectionId || !item.id || !item.vaultId)
        co_return false;
    QCoro::Task<bool> call = server.deleteDeletedEntryPermanently(*item.connectionId, *item.id, *item.vaultId);
    const bool ok = co_await std::move(call);
    reportOutcome(ui, ok);
    co_return ok;
}

QString DeletedEntriesActions::csvFileName(const QString& localisedTitle) {
    static const QRegularExpression trailing(QStringLiteral("[.\u2026\\s]+$"));
    QString name = localisedTitle;
    name.remove(trailing);
    return name + QStringLiteral(".csv");
}

QCoro::Task<void> DeletedEntriesActions::downloadCsv(DeletedEntriesActionsUi& ui, ZorvServerCalls& server,
                                                     std::optional<QString> filter, bool sortAscending,
                                                     QString sortField, std::optional<QString> vaultId) {
    const QString fileName = csvFileName(Translate(QStringLiteral("lblViewDeleted")));
    DeletedEntriesActionsUi* screen = &ui;
    ZorvServerCalls* calls = &server;
    DeletedEntriesActionsUi::BytesCallback bytes = [screen, calls, filter, sortAscending, sortField,
                                                    vaultId]() -> QCoro::Task<std::optional<QByteArray>> {
        screen->showLoader();
        std::optional<QByteArray> csv;
        try {
            QCoro::Task<std::optional<QByteArray>> exported =
                calls->exportDeletedEntriesLogs(filter, sortField, sortAscending ? 1 : -1, vaultId);
            csv = co_await std::move(exported);
        } catch (...) {
            screen->hideLoader();
            throw;
        }
        screen->hideLoader();
        co_return csv;
    };
    QCoro::Task<std::optional<bool>> dialog =
        ui.saveFileViaSaveDialog(fileName, QStringList{QStringLiteral("csv")}, std::move(bytes));
    const std::optional<bool> saved = co_await std::move(dialog);
    if (!saved)
        co_return;
    if (*saved)
        ui.showToast(Translate(QStringLiteral("lblDownloadCompleted")), true, kToastDuration);
    else
        ui.showToast(Translate(QStringLiteral("ErrorDownloadingFile")), false, kToastDuration);
}

} // namespace strovane::zorv
