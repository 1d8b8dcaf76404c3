#pragma once

#include "model/business/decrypted_entry.h"
#include "model/zorv/generated/partial_connection_model.h"

namespace strovane::zorv {

// The light entry screens use when the full entry of a tree node is not at hand: the node's id
// and a connection holding only its kind, names, images, security, web address, one-time-password
// application name, VPN application and folder details.
biz::DecryptedEntry toDecryptedEntry(const PartialConnectionModel& node);

} // namespace strovane::zorv
