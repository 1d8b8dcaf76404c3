#include "core/policy/policies.h"

namespace strovane {
namespace {

struct Entry {
    const char* key;
    PolicyMetadata metadata;
};

const Entry& entry(Policies policy) {
    static const Entry entries[] = {
        {"disableAutoUpdater",
         {"Disable auto updater", "Prevents the application from updating automatically.", "bool", std::nullopt}},
        {"disableUpdateMenu",
         {"Disable update menu", "Hides the menu option to check for updates.", "bool", std::nullopt}},
        {"forceLockOnIdle",
         {"Force application lock when idle (seconds)",
          "Force application lock when idle for a number of seconds. Options are: 30, 60, 120, 180, 240 and 300. "
          "Otherwise it will be default to 30. Set to 0 to disable.",
          "int", PolicyNumberSettings{"INPUT_DEC_FORCELOCKONIDLE", "0", "0", "300", "30"}}},
        {"disableAnalytics",
         {"Disable analytics", "Disables sending anonymous usage statistics.", "bool", std::nullopt}},
        {"disableOnboarding",
         {"Disable onboarding", "Skips the onboarding experience for new users.", "bool", std::nullopt}},
        {"disableLicenseExpirationMessage",
         {"Disable entries license expiration message", "Suppresses license expiration warnings on entries.", "bool",
          std::nullopt}},
        {"enableForceUpdateEntryBeforeEdit",
         {"Enable force update entry before edit", "Forces syncing entries before editing them.", "bool",
          std::nullopt}},
        {"enableClipboardTimeLimit",
         {"Clipboard retention timeout (seconds)",
          "Limits how long copied credentials remain in the clipboard before being automatically cleared. Options "
          "are: 30, 60, 120, 180, 240 and 300. Otherwise it will be default to 30. Set to 0 to disable.",
          "int", PolicyNumberSettings{"INPUT_DEC_ENABLECLIPBOARDTIMELIMIT", "0", "0", "300", "30"}}},
        {"forceWindowsHello",
         {"Force Windows Hello Authentication",
          "Force Windows Hello Authentication on Windows devices. If not configured, fall back on Windows "
          "Credentials.",
          "bool", std::nullopt}},
        {"disableQuorlenSend",
         {"Hide Quorlen Send tool",
          "Hides the standalone Quorlen Send tool (Tools menu, side rail icon, strovane switcher).", "bool",
          std::nullopt}},
        {"disableSendMessageInDashboard",
         {"Disable send message in dashboard",
          "Disables sending a password or attachment via a ZORV message from an entry's own actions.", "bool",
          std::nullopt}},
        {"forceQuorlenSendRegion",
         {"Force Quorlen Send region",
          "Forces the Quorlen Send region used to store payloads, overriding the user's local selection.\n"
          "0 = Not configured\n1 = Canada (.com)\n2 = France (.eu)",
          "int", PolicyNumberSettings{"INPUT_DEC_FORCEQUORLENSENDREGION", "0", "0", "2", "1"}}},
    };
    static_assert(std::size(entries) == allPolicies.size());
    return entries[static_cast<int>(policy)];
}

} // namespace

QString policyKey(Policies policy) {
    return QString::fromLatin1(entry(policy).key);
}

const PolicyMetadata& policyMetadata(Policies policy) {
    return entry(policy).metadata;
}

} // namespace strovane
