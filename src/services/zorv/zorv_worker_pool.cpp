#include "services/zorv/zorv_worker_pool.h"

#include <QThread>

#include <algorithm>

namespace strovane::zorv {

QThreadPool& workerPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        return p;
    }();
    return *pool;
}

} // namespace strovane::zorv
