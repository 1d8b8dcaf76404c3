#pragma once

#include <QString>

#include <optional>

namespace strovane {

// The kind of view the shell shows. The index is stored (the selected-application context keeps it), so the order
// never changes.
enum class ApplicationType {
    DeprecatedAuthenticator,
    DeprecatedPersonal,
    Cloud,
    Zorv,
    Startup,
    Settings,
    Tools,
    Help,
    Send
};

std::optional<ApplicationType> applicationTypeFromIndex(qint64 index);
// "ApplicationType.Cloud"
QString applicationTypeText(ApplicationType type);

// The side surface of the desktop main frame that is open, at most one at a time.
enum class DesktopSurfaceType { settings, tools, send, passwordGenerator, addStrovane };

// The tool shown in the tools view.
enum class ToolsType { Import, Export, WhatsNew, CustomInstaller };

// Where a search result came from. When results merge, a Remote result replaces one for the same entry that is not
// Remote; nothing else replaces an existing one.
enum class EntrySource { Remote, Locale };

inline bool entrySourceReplaces(EntrySource incoming, EntrySource existing) {
    return incoming == EntrySource::Remote && existing != EntrySource::Remote;
}

// The loading result of a server data source whose stored status is pending.
enum class ApplicationStatus { Pending };

// The operation asked of the server folder permission check.
enum class FolderOperationType { COPY, DELETE, MOVE };

// The first user-perceived character of the text, upper-cased; "" for an empty text.
QString safeInitial(const QString& text);

} // namespace strovane
