#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace strovane::rx {

// A mutable model that tells its listeners of every change (the shell's shared models such as
// the vault and user lists). Unlike provider notifiers it has no equality gate: every
// notifyListeners() emits changed().
class ChangeNotifier : public QObject {
    Q_OBJECT

public:
    explicit ChangeNotifier(QObject* parent = nullptr) : QObject(parent) {}

    void notifyListeners() { emit changed(); }

signals:
    void changed();
};

// The change notifiers of one window, created eagerly in the order they are added and found by
// their type. The registry owns them and destroys them in reverse order with itself.
class ChangeNotifierRegistry {
public:
    ChangeNotifierRegistry() = default;
    ~ChangeNotifierRegistry();
    ChangeNotifierRegistry(const ChangeNotifierRegistry&) = delete;
    ChangeNotifierRegistry& operator=(const ChangeNotifierRegistry&) = delete;

    template <class T, class... Args> T& add(Args&&... args) {
        static_assert(std::is_base_of_v<ChangeNotifier, T>);
        if (findEntry(typeid(T))) {
            throw std::logic_error(std::string("Change notifier registered twice: ") + typeid(T).name());
        }
        auto notifier = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *notifier;
        entries_.push_back({std::type_index(typeid(T)), std::move(notifier)});
        return ref;
    }

    template <class T> T* find() const { return static_cast<T*>(findEntry(typeid(T))); }

    // Throws std::logic_error when no notifier of type T is registered.
    template <class T> T& get() const {
        if (T* notifier = find<T>()) {
            return *notifier;
        }
        throw std::logic_error(std::string("No change notifier of type ") + typeid(T).name());
    }

    std::size_t size() const { return entries_.size(); }

    // Lets objects below `root` find the registry.
    void attachTo(QObject* root);
    static ChangeNotifierRegistry* of(const QObject* object);

private:
    struct Entry {
        std::type_index type;
        std::unique_ptr<ChangeNotifier> notifier;
    };

    ChangeNotifier* findEntry(const std::type_info& type) const;

    std::vector<Entry> entries_;
    QPointer<QObject> attachedTo_;
};

} // namespace strovane::rx
