#pragma once

#include <memory>

class QWidget;

namespace strovane {

class SharedPreferences;
class WButton;

// The developer showcase's "Reset release notes" button: forgets the last version whose release notes were shown,
// so that they show again.
std::unique_ptr<WButton> releaseNotesResetBtn(SharedPreferences& preferences, QWidget* parent = nullptr);

} // namespace strovane
