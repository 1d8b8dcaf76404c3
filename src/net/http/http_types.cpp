#include "net/http/http_types.h"

namespace strovane {

HttpHeaders::HttpHeaders(std::initializer_list<std::pair<QString, QString>> entries) {
    for (const auto& [name, value] : entries) {
        set(name, value);
    }
}

std::optional<QString> HttpHeaders::value(QStringView name) const {
    for (const auto& [n, v] : entries_) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            return v;
        }
    }
    return std::nullopt;
}

void HttpHeaders::set(const QString& name, const QString& value) {
    bool placed = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->first.compare(name, Qt::CaseInsensitive) == 0) {
            if (!placed) {
                *it = {name, value};
                placed = true;
                ++it;
            } else {
                it = entries_.erase(it);
            }
        } else {
            ++it;
        }
    }
    if (!placed) {
        entries_.append({name, value});
    }
}

void HttpHeaders::remove(QStringView name) {
    entries_.removeIf([&](const auto& e) { return e.first.compare(name, Qt::CaseInsensitive) == 0; });
}

void CancelToken::cancel() {
    if (cancelled_) {
        return;
    }
    cancelled_ = true;
    auto callbacks = std::exchange(callbacks_, {});
    for (auto& [id, cb] : callbacks) {
        cb();
    }
}

int CancelToken::onCancel(std::function<void()> callback) {
    const int id = nextId_++;
    callbacks_.emplace_back(id, std::move(callback));
    return id;
}

void CancelToken::removeCallback(int id) {
    std::erase_if(callbacks_, [id](const auto& e) { return e.first == id; });
}

} // namespace strovane
