#pragma once

#include <QString>

namespace strovane {

// Makes this program the user's handler of links with the given scheme ("strovane:..."): writes a
// desktop entry for "x-scheme-handler/<scheme>" into the user's applications folder and names it
// the default handler through `registrar` (xdg-mime), started directly with its arguments, never
// through a shell. Returns the desktop entry's path, or an empty text when it could not be
// written. A missing registrar leaves the entry for the desktop to find.
QString registerUrlScheme(const QString& scheme, const QString& executable,
                          const QString& registrar = QStringLiteral("xdg-mime"));

// The desktop entry's text: the program started with the link as its one argument.
QString urlSchemeDesktopEntry(const QString& scheme, const QString& executable);

} // namespace strovane
