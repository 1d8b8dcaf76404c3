#include "platform/local_auth/local_auth_facility.h"

#include <QPromise>

namespace strovane {

QFuture<bool> UnsupportedLocalAuth::authenticate(const QString&) {
    QPromise<bool> promise;
    promise.start();
    promise.addResult(false);
    promise.finish();
    return promise.future();
}

} // namespace strovane
