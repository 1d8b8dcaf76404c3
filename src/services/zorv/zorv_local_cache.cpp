#include "services/zorv/zorv_local_cache.h"

namespace strovane::zorv {

namespace {
std::shared_ptr<ZorvLocalCache>& installed() {
    static std::shared_ptr<ZorvLocalCache> cache = std::make_shared<ZorvLocalCache>();
    return cache;
}
} // namespace

ZorvLocalCache& ZorvLocalCache::current() {
    return *installed();
}

void ZorvLocalCache::install(std::shared_ptr<ZorvLocalCache> cache) {
    installed() = cache ? std::move(cache) : std::make_shared<ZorvLocalCache>();
}

} // namespace strovane::zorv
