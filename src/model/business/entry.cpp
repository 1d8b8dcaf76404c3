#include "model/business/generated/entry.h"

namespace strovane::biz {

bool Entry::isRootEntry() const {
    if (!metadata)
        return false;
    if (metadata->type == 4 || metadata->connectionType == 92)
        return true;
    return metadata->name == QStringLiteral("[Root]");
}

bool Entry::isPamEntry() const {
    return metadata && (metadata->connectionType == 124 || metadata->connectionType == 145);
}

} // namespace strovane::biz
