#pragma once

#include "model/connection/json_reader.h"

namespace strovane::cm {

// The type of a JSON value as read errors name it ("String", "bool", "Null", "Map", "List", "num").
const char* jsonTypeName(JsonSpan s);

} // namespace strovane::cm
