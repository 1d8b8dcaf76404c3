#pragma once

#include <QString>

namespace strovane {

// Folds accented letters to their base letters ("é" to "e", "Ø" to "O") for searching and sorting; everything else
// stays as it is.
QString removeDiacritics(const QString& text);

} // namespace strovane
