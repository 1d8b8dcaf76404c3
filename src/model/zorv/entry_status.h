#pragma once

// Entry statuses, tag chips, the supported entry types of templates and the web SSH terminal's
// state messages.

#include "model/zorv/entry_template.h"
#include "model/zorv/generated/enums/connection_status_behavior.h"
#include "model/zorv/generated/enums/terminal_ssh_connection_status.h"

#include <QList>
#include <QString>

#include <optional>

namespace strovane::zorv {

// The translation key of a status given as the server's status identifier, compared exactly
// (case and braces included); "lblDefault" for an unknown identifier or none.
QString connectionStatusTranslationKey(const std::optional<QString>& statusId);

// The message key the status editor proposes for a newly chosen status ("" for Default and
// PendingApproval).
QString proposedStatusMessage(ConnectionStatusBehavior status);

// A template the program may add or edit: its type with its effective sub-type.
bool isSupportedTemplate(const ZorvEntryTemplateModel& entryTemplate);

struct TagDisplayModel {
    QString tag;
    bool isInherited = false;
    std::optional<QString> inheritedFrom;
};
// One chip per tag, trimmed and without quotes, empty ones dropped, sorted in lower case.
QList<TagDisplayModel> tagChips(const QList<QString>& tags);

// The state a terminal console message reports: it holds "STROVANE:" and ends with a position
// after its last colon; none for any other message or position.
std::optional<TerminalSshConnectionStatus> terminalStatusFromMessage(const QString& message);

} // namespace strovane::zorv
