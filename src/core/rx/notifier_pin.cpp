#include "core/rx/notifier_pin.h"

#include "core/rx/notifier.h"

#include <stdexcept>

namespace strovane::rx {

void NotifierPin::pin() {
    ++pinCount_;
    if (!link_) {
        auto* notifier = dynamic_cast<NotifierBase*>(this);
        if (!notifier) {
            throw std::logic_error("NotifierPin mixed into a class that is not a notifier");
        }
        if (notifier->mounted()) {
            link_ = notifier->ref().keepAlive();
        }
    }
}

void NotifierPin::unpin() {
    if (pinCount_ == 0) {
        return;
    }
    if (--pinCount_ == 0 && link_) {
        link_->close();
        link_.reset();
    }
}

} // namespace strovane::rx
