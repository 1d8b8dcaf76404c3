#pragma once

// The server's public instance information, kept once for the whole process: the loading of a server data
// source forces a fresh read, the import checks read the kept value. The memo is one value whatever the
// address, as the callers rely on.

#include <QCoro/QCoroTask>
#include <QJsonObject>

#include <optional>

namespace strovane::zorv {

class ZorvServerInformationService {
public:
    QCoro::Task<std::optional<QJsonObject>> getServerInformation(QString serverUrl, bool forceHttpCall = false);
    static void clearForTesting();
};

} // namespace strovane::zorv
