#pragma once

namespace strovane {

// Whether controls animate. Off when the platform asks for reduced motion, and in tests.
class AnimationPolicy {
public:
    static bool animationsEnabled() { return enabled(); }
    static void setAnimationsEnabled(bool on) { enabled() = on; }

private:
    static bool& enabled() {
        static bool on = true;
        return on;
    }
};

} // namespace strovane
