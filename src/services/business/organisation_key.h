#pragma once

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <optional>

namespace strovane::biz {

// Reads the organisation key of the current cloud data source (base64 text), or none while it is
// not unlocked. Supplied by the preference layer; the cloud services only read it.
using OrganisationKeyReader = std::function<QCoro::Task<std::optional<QString>>()>;

} // namespace strovane::biz
