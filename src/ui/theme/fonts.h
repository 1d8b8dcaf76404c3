#pragma once

#include <QFont>
#include <QString>

namespace strovane {

// Makes the theme family "OpenSans" reach the installed Open Sans and loads the icon fonts. Safe
// to call more than once; call after the application object exists.
void registerThemeFonts();

// The family of the icon font the registry draws with, empty when it is not installed.
QString materialIconFamily();
// The Font Awesome family of card brands, empty when it is not installed.
QString fontAwesomeFamily();

// A fixed-width font for secrets and code at `pixelSize`.
QFont monospaceFont(int pixelSize);

} // namespace strovane
