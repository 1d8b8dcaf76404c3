#pragma once

#include "store/objectstore/model.h"

#include <QByteArrayView>

#include <flatbuffers/flatbuffers.h>

namespace strovane::test {

// Checks a stored record with the stock FlatBuffers verifier, field by field as the entity declares them.
inline bool stockVerifierAccepts(QByteArrayView record, const obstore::EntityDef& entity) {
    const auto* data = reinterpret_cast<const uint8_t*>(record.data());
    flatbuffers::Verifier verifier(data, size_t(record.size()));
    if (!verifier.VerifyOffset(0))
        return false;
    const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(data);
    if (!table->VerifyTableStart(verifier))
        return false;
    for (const auto& p : entity.properties) {
        const auto vo = flatbuffers::voffset_t(4 + 2 * p.slot());
        bool ok = true;
        switch (p.type) {
        case obstore::PropertyType::Bool:
            ok = table->VerifyField<uint8_t>(verifier, vo, 1);
            break;
        case obstore::PropertyType::Long:
        case obstore::PropertyType::Date:
        case obstore::PropertyType::Relation:
            ok = table->VerifyField<int64_t>(verifier, vo, 8);
            break;
        case obstore::PropertyType::String:
            ok = table->VerifyOffset(verifier, vo) &&
                 verifier.VerifyString(table->GetPointer<const flatbuffers::String*>(vo));
            break;
        case obstore::PropertyType::StringVector: {
            using Strings = flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>;
            const auto* vec = table->GetPointer<const Strings*>(vo);
            ok = table->VerifyOffset(verifier, vo) && verifier.VerifyVector(vec) && verifier.VerifyVectorOfStrings(vec);
            break;
        }
        }
        if (!ok)
            return false;
    }
    return verifier.EndTable();
}

} // namespace strovane::test
