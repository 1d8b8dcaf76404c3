#pragma once

#include <QString>

#include <array>
#include <optional>

namespace strovane {

// The administrator policies, in template order. The member name is the policy's value name.
enum class Policies {
    disableAutoUpdater,
    disableUpdateMenu,
    forceLockOnIdle,
    disableAnalytics,
    disableOnboarding,
    disableLicenseExpirationMessage,
    enableForceUpdateEntryBeforeEdit,
    enableClipboardTimeLimit,
    forceWindowsHello,
    disableQuorlenSend,
    disableSendMessageInDashboard,
    forceQuorlenSendRegion,
};

struct PolicyNumberSettings {
    const char* presentation;
    const char* defaultValue;
    const char* minimum;
    const char* maximum;
    const char* spinStep;
};

struct PolicyMetadata {
    const char* displayName;
    const char* explanation;
    const char* type; // "bool" or "int"
    std::optional<PolicyNumberSettings> number;

    bool isNumber() const { return QLatin1String(type) == QLatin1String("int") && number.has_value(); }
};

inline constexpr std::array<Policies, 12> allPolicies{
    Policies::disableAutoUpdater,
    Policies::disableUpdateMenu,
    Policies::forceLockOnIdle,
    Policies::disableAnalytics,
    Policies::disableOnboarding,
    Policies::disableLicenseExpirationMessage,
    Policies::enableForceUpdateEntryBeforeEdit,
    Policies::enableClipboardTimeLimit,
    Policies::forceWindowsHello,
    Policies::disableQuorlenSend,
    Policies::disableSendMessageInDashboard,
    Policies::forceQuorlenSendRegion,
};

// The value name ("disableAutoUpdater").
QString policyKey(Policies policy);
const PolicyMetadata& policyMetadata(Policies policy);

} // namespace strovane
