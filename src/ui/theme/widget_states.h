#pragma once

#include <QFlags>

#include <optional>
#include <utility>
#include <vector>

namespace strovane {

// The interaction states a control can be in at once.
enum class WidgetState : unsigned {
    hovered = 1u << 0,
    pressed = 1u << 1,
    focused = 1u << 2,
    disabled = 1u << 3,
    selected = 1u << 4,
    error = 1u << 5,
};
Q_DECLARE_FLAGS(WidgetStates, WidgetState)
Q_DECLARE_OPERATORS_FOR_FLAGS(WidgetStates)

// One rule of a state-dependent property: it holds when every state of `all` is present and none
// of `none` is; its value may be "nothing" (the control's own default then applies).
template <class T> struct StateRule {
    WidgetStates all;
    WidgetStates none;
    std::optional<T> value;

    bool holds(WidgetStates states) const { return (states & all) == all && !(states & none); }
    friend bool operator==(const StateRule&, const StateRule&) = default;
};

// A property whose value depends on the interaction states: the rules are tried in order and the
// first that holds decides. No rule holding gives nothing.
template <class T> struct StateProp {
    std::vector<StateRule<T>> rules;

    StateProp() = default;
    // One value in every state.
    StateProp(T value) { rules.push_back({{}, {}, std::move(value)}); } // NOLINT(google-explicit-constructor)

    static StateProp none() { return StateProp(); }

    // Appends "when all of `states` hold → value".
    StateProp& when(WidgetStates states, std::optional<T> value) {
        rules.push_back({states, {}, std::move(value)});
        return *this;
    }
    // Appends "when none of `states` holds → value".
    StateProp& unless(WidgetStates states, std::optional<T> value) {
        rules.push_back({{}, states, std::move(value)});
        return *this;
    }
    // Appends the rule that always holds.
    StateProp& otherwise(std::optional<T> value) {
        rules.push_back({{}, {}, std::move(value)});
        return *this;
    }

    std::optional<T> resolve(WidgetStates states) const {
        for (const auto& rule : rules) {
            if (rule.holds(states))
                return rule.value;
        }
        return std::nullopt;
    }
    bool isSet() const { return !rules.empty(); }

    friend bool operator==(const StateProp&, const StateProp&) = default;
};

// Starts a rule list: rules<QColor>().when(disabled, x).otherwise(y).
template <class T> StateProp<T> rules() {
    return StateProp<T>();
}

} // namespace strovane
