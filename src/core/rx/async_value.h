#pragma once

#include <concepts>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace strovane::rx {

// The value of an asynchronous provider: loading, data or error. While it reloads it may keep the
// last data (and a failure may keep it too), as screens show the old content under a spinner.
template <class T> class AsyncValue {
public:
    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) {
        AsyncValue v;
        v.loading_ = false;
        v.value_.emplace(std::move(value));
        return v;
    }
    static AsyncValue error(std::exception_ptr error) {
        AsyncValue v;
        v.loading_ = false;
        v.error_ = std::move(error);
        return v;
    }

    bool isLoading() const { return loading_; }
    bool hasValue() const { return value_.has_value(); }
    bool hasError() const { return error_ != nullptr; }

    // The data, or null while there is none.
    const T* valueOrNull() const { return value_ ? &*value_ : nullptr; }
    // The data; rethrows the error, or throws std::logic_error while loading without data.
    const T& requireValue() const {
        if (error_) {
            std::rethrow_exception(error_);
        }
        if (!value_) {
            throw std::logic_error("AsyncValue has no value yet");
        }
        return *value_;
    }
    const std::exception_ptr& error() const { return error_; }

    // This value marked as loading again, keeping its data (not its error).
    AsyncValue asLoading() const {
        AsyncValue v;
        v.value_ = value_;
        return v;
    }
    // This value (an error) keeping the data of `previous`.
    AsyncValue withPrevious(const AsyncValue& previous) const {
        AsyncValue v = *this;
        if (!v.value_ && previous.value_) {
            v.value_ = previous.value_;
        }
        return v;
    }

    template <class D, class E, class L> auto when(D&& onData, E&& onError, L&& onLoading) const {
        if (loading_) {
            return onLoading();
        }
        if (error_) {
            return onError(error_);
        }
        return onData(*value_);
    }

    // Two errors are equal only when they carry the same exception object.
    bool operator==(const AsyncValue& other) const requires std::equality_comparable<T> {
        return loading_ == other.loading_ && value_ == other.value_ && error_ == other.error_;
    }

private:
    AsyncValue() = default;

    bool loading_ = true;
    std::optional<T> value_;
    std::exception_ptr error_;
};

} // namespace strovane::rx
