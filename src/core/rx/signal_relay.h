#pragma once

#include <QObject>

namespace strovane::rx::detail {

// A signal to co_await on: future() fires it when the provider it waits for changes.
class SignalRelay : public QObject {
    Q_OBJECT
signals:
    void fired();
};

} // namespace strovane::rx::detail
