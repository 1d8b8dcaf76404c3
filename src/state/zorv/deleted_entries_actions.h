#pragma once

// The deleted-entries report's three actions: restore an entry, delete it for good, download the log as CSV.

#include "model/zorv/deleted_entries.h"
#include "services/zorv/zorv_server_calls.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace strovane::zorv {

// The screen's side of the actions: the program's confirmation dialog, toasts, the loading overlay and the
// save-file dialog. The report screen fills it with DialogHelper, FlushbarHelper, LoaderHelper and FileService.
class DeletedEntriesActionsUi {
public:
    virtual ~DeletedEntriesActionsUi() = default;
    // True only when the user confirmed; the dialog is dismissible.
    virtual QCoro::Task<bool> confirm(QString title, QString content, bool destructive, QString confirmTitle,
                                      QString cancelTitle) = 0;
    // Whether the screen that started the action is still shown.
    virtual bool isShown() const = 0;
    // A toast in the success or the error colour; nothing without a main window.
    virtual void showToast(QString message, bool success, std::chrono::milliseconds duration) = 0;
    virtual void showLoader() = 0;
    virtual void hideLoader() = 0;
    using BytesCallback = std::function<QCoro::Task<std::optional<QByteArray>>()>;
    // True saved, false failed, none cancelled; the callback runs once a path was chosen.
    virtual QCoro::Task<std::optional<bool>> saveFileViaSaveDialog(QString proposedName, QStringList allowedExtensions,
                                                                   BytesCallback bytes) = 0;
};

class DeletedEntriesActions {
public:
    static QCoro::Task<bool> restoreEntry(DeletedEntriesActionsUi& ui, ZorvServerCalls& server,
                                          DeletedEntriesLogItem item);
    static QCoro::Task<bool> deletePermanently(DeletedEntriesActionsUi& ui, ZorvServerCalls& server,
                                               DeletedEntriesLogItem item);
    static QCoro::Task<void> downloadCsv(DeletedEntriesActionsUi& ui, ZorvServerCalls& server,
                                         std::optional<QString> filter, bool sortAscending, QString sortField,
                                         std::optional<QString> vaultId);
    // The localised report title without trailing dots, ellipses and white space, then ".csv".
    static QString csvFileName(const QString& localisedTitle);
};

} // namespace strovane::zorv
