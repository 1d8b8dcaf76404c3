#include "model/zorv/entry_status.h"

#include "model/business/decrypted_entry.h"

#include <algorithm>

namespace strovane::zorv {

QString connectionStatusTranslationKey(const std::optional<QString>& statusId) {
    static const struct {
        const char* id;
        const char* key;
    } kStatuses[] = {
        {"{B299F468-BC24-43cb-9417-4FEDFC813E7C}", "lblDefault"},
        {"{6240196F-F8B0-42BA-A256-C5B5B130CE3B}", "lblPendingApproval"},
        {"{DE4018E0-38E4-416b-AB4E-DEA6B754C711}", "lblLocked"},
        {"{380B6ED9-94F9-4e1e-B4F6-72714B9D44CD}", "lblDisabled"},
        {"{123A44CB-7EDC-4ecb-926B-031793668148}", "lblWarning"},
        {"{7B926104-9C7E-4c91-BDAC-DFCCC36B8D70}", "lblExpired"},
        {"{333FB448-F180-448E-BE46-4773AD0F1679}", "lblArchived"},
        {"{3B07FDA8-FF2A-428B-8D96-24D77365A47E}", "lblBroken"},
    };
    if (statusId)
        for (const auto& s : kStatuses)
            if (*statusId == QLatin1String(s.id))
                return QLatin1String(s.key);
    return QStringLiteral("lblDefault");
}

QString proposedStatusMessage(ConnectionStatusBehavior status) {
    switch (status) {
    case ConnectionStatusBehavior::Locked:
        return QStringLiteral("ThisEntryIsLockedAndCantBeOpened");
    case ConnectionStatusBehavior::Disabled:
        return QStringLiteral("ThisEntryIsDsabledAndCantBeOpened");
    case ConnectionStatusBehavior::Warning:
        return QStringLiteral("ThisEntryHasAWarningMessage");
    case ConnectionStatusBehavior::Expired:
        return QStringLiteral("ThisEntryIsExpired");
    case ConnectionStatusBehavior::Archived:
        return QStringLiteral("ThisEntryIsArchived");
    case ConnectionStatusBehavior::Broken:
        return QStringLiteral("ThisEntryIsBroken");
    case ConnectionStatusBehavior::Default:
    case ConnectionStatusBehavior::PendingApproval:
        break;
    }
    return QString();
}

bool isSupportedTemplate(const ZorvEntryTemplateModel& entryTemplate) {
    return biz::ZorvSupportedEntryTypes::isSupportedForEdit(entryTemplate.connectionType,
                                                            entryTemplate.effectiveSubType());
}

QList<TagDisplayModel> tagChips(const QList<QString>& tags) {
    QList<TagDisplayModel> chips;
    for (const QString& t : tags) {
        QString tag = t;
        tag.remove(QLatin1Char('"'));
        tag.remove(QLatin1Char('\''));
        // Trimmed once the quotes are gone, so a tag of blanks and quotes gives no chip.
        tag = tag.trimmed();
        if (!tag.isEmpty())
            chips.append({tag, false, std::nullopt});
    }
    std::stable_sort(chips.begin(), chips.end(), [](const TagDisplayModel& a, const TagDisplayModel& b) {
        return a.tag.toLower() < b.tag.toLower();
    });
    return chips;
}

std::optional<TerminalSshConnectionStatus> terminalStatusFromMessage(const QString& message) {
    if (!message.contains(QLatin1String("STROVANE:")))
        return std::nullopt;
    bool ok = false;
    const int position = message.section(QLatin1Char(':'), -1).trimmed().toInt(&ok);
    const cm::EnumMeta& m = enumMeta(TerminalSshConnectionStatus{});
    if (!ok || position < 0 || position >= m.count)
        return std::nullopt;
    return static_cast<TerminalSshConnectionStatus>(m.codeAt(position));
}

} // namespace strovane::zorv
