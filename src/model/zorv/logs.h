#pragma once

// What the login-attempts report shows and sends, and the entry log of a gateway RDP session.

#include "model/zorv/generated/enums/login_attempt_fail_type.h"
#include "model/zorv/generated/enums/login_attempt_list_fields.h"
#include "model/zorv/generated/zorv_connection_log_entity.h"

namespace strovane::zorv {

// The translation key the report shows a failure reason by ("lblDisallowed" for BlackListed).
QString failTypeTranslationKey(LoginAttemptFailType failType);
// The `sortField` text the report sends for a column ("sourceName" for Source).
QString sortFieldText(LoginAttemptListFields field);

// The log posted when an in-program RDP session through a gateway has connected: the session's id
// travels as both `id` and `quorlenGatewaySessionId`, with message type 4.
ZorvConnectionLogEntity gatewaySessionLog(const QString& gatewayId, const QString& gatewaySessionId,
                                          const QString& connectionId);

} // namespace strovane::zorv
