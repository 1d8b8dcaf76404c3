#include "model/client/shared_enums.h"

#include <QTextBoundaryFinder>

namespace strovane {

std::optional<ApplicationType> applicationTypeFromIndex(qint64 index) {
    if (index < 0 || index > static_cast<qint64>(ApplicationType::Send))
        return std::nullopt;
    return static_cast<ApplicationType>(index);
}

QString applicationTypeText(ApplicationType type) {
    static const char* const names[] = {"DeprecatedAuthenticator",
                                        "DeprecatedPersonal",
                                        "Cloud",
                                        "Zorv",
                                        "Startup",
                                        "Settings",
                                        "Tools",
                                        "Help",
                                        "Send"};
    return QStringLiteral("ApplicationType.") + QLatin1String(names[static_cast<int>(type)]);
}

QString safeInitial(const QString& text) {
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end > 0 ? end : text.size()).toUpper();
}

} // namespace strovane
