#include "core/rx/change_notifier.h"

#include <QVariant>

namespace strovane::rx {

namespace {
const char* const registryProperty = "_strovane_rx_change_notifiers";
} // namespace

ChangeNotifierRegistry::~ChangeNotifierRegistry() {
    if (attachedTo_) {
        attachedTo_->setProperty(registryProperty, QVariant());
    }
    while (!entries_.empty()) {
        entries_.pop_back();
    }
}

ChangeNotifier* ChangeNotifierRegistry::findEntry(const std::type_info& type) const {
    const std::type_index wanted(type);
    for (const Entry& entry : entries_) {
        if (entry.type == wanted) {
            return entry.notifier.get();
        }
    }
    return nullptr;
}

void ChangeNotifierRegistry::attachTo(QObject* root) {
    attachedTo_ = root;
    root->setProperty(registryProperty, QVariant::fromValue(static_cast<void*>(this)));
}

ChangeNotifierRegistry* ChangeNotifierRegistry::of(const QObject* object) {
    for (; object; object = object->parent()) {
        QVariant value = object->property(registryProperty);
        if (value.isValid()) {
            return static_cast<ChangeNotifierRegistry*>(value.value<void*>());
        }
    }
    return nullptr;
}

} // namespace strovane::rx
