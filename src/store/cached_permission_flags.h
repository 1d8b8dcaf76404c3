#pragma once

// The vault permission flags, in the order both the role and the permission rows declare them.
#define STROVANE_VAULT_PERMISSION_FLAGS(X)                                                                             \
    X(viewVault)                                                                                                       \
    X(manageVault)                                                                                                     \
    X(addEntries)                                                                                                      \
    X(editEntries)                                                                                                     \
    X(deleteEntries)                                                                                                   \
    X(restoreEntries)                                                                                                  \
    X(executeEntries)                                                                                                  \
    X(viewPassword)                                                                                                    \
    X(viewPasswordHistory)                                                                                             \
    X(clearHistory)                                                                                                    \
    X(manageAttachments)                                                                                               \
    X(manageDocumentation)                                                                                             \
    X(viewEntryLogs)                                                                                                   \
    X(viewEntryHistory)                                                                                                \
    X(viewActivityLogs)                                                                                                \
    X(viewDeletedEntries)                                                                                              \
    X(exportEntries)                                                                                                   \
    X(temporaryAccessApprover)                                                                                         \
    X(viewSensitiveHistory)                                                                                            \
    X(viewSensitive)                                                                                                   \
    X(forceCheckin)                                                                                                    \
    X(approveCheckout)                                                                                                 \
    X(viewEntries)                                                                                                     \
    X(viewRecordings)                                                                                                  \
    X(editVPNSSHGatewayConfiguration)                                                                                  \
    X(editSessionRecordingConfiguration)
