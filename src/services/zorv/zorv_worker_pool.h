#pragma once

#include <QThreadPool>

namespace strovane::zorv {

// The pool that CPU-heavy service work runs on: one thread per core but one, so the UI thread keeps a core.
// Workers take bytes and return plain values; they share no objects with the UI thread.
QThreadPool& workerPool();

} // namespace strovane::zorv
