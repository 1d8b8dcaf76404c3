#include "model/client/strovane_vault.h"

#include "core/json/json_writer.h"

namespace strovane {

QByteArray StrovaneVault::toJsonText() const {
    JsonWriter w;
    w.beginObject();
    w.key("id").value(id);
    w.key("name").value(name);
    w.endObject();
    return w.take();
}

} // namespace strovane
