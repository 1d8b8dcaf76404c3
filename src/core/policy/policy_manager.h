#pragma once

#include "core/policy/policies.h"

#include <QFuture>
#include <QHash>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace strovane {

class PolicySource;

// A loaded policy: a switch (bool) or a number (int).
using PolicyValue = std::variant<bool, qint64>;

// Holds the administrator policies for the life of the process: read once at start-up, machine
// values before user values, and looked up afterwards. Before they are loaded a lookup gives
// nothing, which callers treat as off or 0. Also writes the administrative templates.
class PolicyManager {
public:
    static PolicyManager& instance();

    PolicyManager();
    ~PolicyManager();

    // Replaces where policies are read from; by default the root-owned policy files.
    void setSource(std::shared_ptr<PolicySource> source);

    // Reads every policy, in order, into the values.
    void loadAllPolicies();
    // Reads one policy now: a switch is true only for exactly "1" or "true"; a number is the value
    // parsed as a decimal integer, 0 when absent or not a number.
    PolicyValue isPolicyEnabled(Policies policy);
    // The raw value, machine first, then user.
    std::optional<QString> readPolicyValue(Policies policy);

    // The loaded value, or nothing before loading.
    std::optional<PolicyValue> value(Policies policy) const;
    // A switch's loaded value, false when not loaded.
    bool isEnabled(Policies policy) const;
    // A number's loaded value, 0 when not loaded.
    qint64 intValue(Policies policy) const;
    // Forgets the loaded values (tests).
    void clear();

    // Writes "Strovane.admx" and "Strovane.adml" into `folder` (default: "Policies" beside the
    // executable) in the background; the future tells whether both were written.
    QFuture<bool> generateWindowsPoliciesFiles(const QString& folder = QString());
    static bool writePolicyFiles(const QString& folder);
    static QString defaultPoliciesFolder();

    static QString generateAdmx();
    static QString generateAdml();

private:
    mutable std::mutex mutex_;
    std::shared_ptr<PolicySource> source_;
    QHash<int, PolicyValue> values_;
};

} // namespace strovane
