#pragma once

namespace strovane::rx {

class ProviderContainer;

// The process-wide reference to the root provider container, for code that runs outside the
// widget tree (services, channel handlers, dialogs). Start-up stores it before anything reads it.
class RefHolder {
public:
    // Throws std::logic_error("RefHolder not initialized") until set() was called.
    static ProviderContainer& ref();
    static void set(ProviderContainer& container);
    static bool isInitialized();
    // Forgets the container (a destroyed container clears itself, so the holder never dangles).
    static void clear();
    static void clearIf(const ProviderContainer* container);
};

} // namespace strovane::rx
