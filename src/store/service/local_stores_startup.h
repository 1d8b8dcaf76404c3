#pragma once

#include <QCoro/QCoroTask>

namespace strovane {

// Opens the offline cache at start-up: the global store first, then one store per configured cloud organisation
// and then per server, in the order of the application database. A store that fails to open is logged and the
// others still open; the data source then reloads from the network.
QCoro::Task<void> openLocalStoresAtStartup();

} // namespace strovane
