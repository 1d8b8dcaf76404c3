#pragma once

#include <stdexcept>

namespace strovane {

// Thrown when shared state is used before start-up has made it, e.g. "RefHolder not initialized"
// when the preferences store is asked for before it is open.
class StateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

} // namespace strovane
