#pragma once

// The server services that screens receive, built once by start-up's provider wiring. Plain holders: the
// services themselves carry the behaviour.

#include "model/business/decrypted_entry.h"
#include "services/zorv/zorv_entries_service.h"

#include <QList>

#include <memory>

namespace strovane::zorv {

class ZorvServerInformationService;
class ZorvPasswordPolicyService;

// The documentation pages of the entry on screen; empty when created.
class ZORVHandbookPageService {
public:
    QList<biz::DecryptedHandbookPage> pages;
};

struct ZorvServices {
    std::shared_ptr<ZorvEntriesService> entries = std::make_shared<ZorvEntriesService>();
    std::shared_ptr<ZORVHandbookPageService> handbookPages = std::make_shared<ZORVHandbookPageService>();
    // Filled by the wiring once those services exist.
    std::shared_ptr<ZorvServerInformationService> serverInformation;
    std::shared_ptr<ZorvPasswordPolicyService> passwordPolicy;
};

} // namespace strovane::zorv
