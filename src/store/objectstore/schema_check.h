#pragma once

#include "store/objectstore/model.h"

#include <QByteArray>

#include <optional>

namespace strovane::obstore {

// Compares the model a store opens with against the one stored in it. Returns the serialised model to store.
// Throws SchemaMismatchException whose message holds "does not match existing UID", "last entity ID",
// "last index ID" or "last property ID" when they disagree; higher new ids are accepted.
QByteArray checkAndMergeModel(const ModelInfo& incoming, const std::optional<QByteArray>& stored);

QByteArray serialiseModel(const ModelInfo& model);

} // namespace strovane::obstore
