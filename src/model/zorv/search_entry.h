#pragma once

// The entry the global search and the quick-access window show for one row of a server search.

#include "model/business/decrypted_entry.h"
#include "model/zorv/generated/search_result_connection.h"

namespace strovane::zorv {

class ZorvSearchDecryptedEntry : public biz::DecryptedEntry {
public:
    std::optional<QString> userName;
    std::optional<QString> userNameFormatted;
    std::optional<QString> credentialUserName;
    std::optional<bool> hasPassword;
    std::optional<bool> hasOtp;
    std::optional<bool> canViewPassword;
    std::optional<bool> canCopyPassword;
    std::optional<bool> canViewOtp;
    std::optional<bool> canCopyOtp;
    bool isPamAccount = false;
    cm::SealState sealState = cm::SealState::None;

    // The row's states become the entry's state (check-outs and edit lock), its tags the keywords.
    static ZorvSearchDecryptedEntry fromSearchResult(const SearchResultConnection& row);
};

} // namespace strovane::zorv
