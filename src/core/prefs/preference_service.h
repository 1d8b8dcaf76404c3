#pragma once

#include <QString>

namespace strovane {

// Stored values the program sets through the preference service, by name.
enum class PreferencesServiceValues {
    // Set before a file goes to another program, so that losing the focus to it does not lock.
    bypassLock,
};

// Writes the named stored values into the preferences store of the provider container.
class PreferenceService {
public:
    // The preferences key of a value ("bypassLock").
    static QString keyOf(PreferencesServiceValues value);

    // Stores a boolean under the value's key; answers true. Throws std::logic_error
    // ("RefHolder not initialized") before start-up has made the provider container.
    static bool setValue(PreferencesServiceValues value, bool stored);
};

} // namespace strovane
