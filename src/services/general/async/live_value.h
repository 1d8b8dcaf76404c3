#pragma once

#include "core/time/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace strovane {

// The last value a server sent, given back only to the same data source and while at most 60
// seconds old.
template <typename T> class LiveValue {
public:
    explicit LiveValue(const Clock& clock = Clock::system()) : clock_(&clock) {}

    void arrived(T value, QString key) {
        value_ = std::move(value);
        time_ = clock_->now();
        key_ = std::move(key);
    }

    std::optional<T> within(const QString& key) const {
        if (!value_ || !time_ || key_ != key)
            return std::nullopt;
        if (time_->msecsTo(clock_->now()) > 60'000)
            return std::nullopt;
        return value_;
    }

    void clear() {
        value_.reset();
        time_.reset();
        key_.reset();
    }

private:
    const Clock* clock_;
    std::optional<T> value_;
    std::optional<QDateTime> time_;
    std::optional<QString> key_;
};

} // namespace strovane
