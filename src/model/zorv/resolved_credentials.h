#pragma once

// The credentials an entry's credential reference resolves to, with the tree node that holds them.

#include "model/zorv/generated/partial_connection_model.h"

#include <QHashFunctions>

namespace strovane::zorv {

struct ResolvedCredentials {
    QString domain;
    QString password;
    std::optional<cm::RawJson> type;
    std::optional<cm::RawJson> credentialType;
    QString userName;
    QString pamCredentialID;
    // None when they came from a search of the private vault by name.
    std::optional<QString> connectionID;
    std::optional<cm::RawJson> credentialDynamicValue;
    // Compared as the same node, not by value.
    std::shared_ptr<PartialConnectionModel> linkedPartial;
    bool isSealed = false;

    friend bool operator==(const ResolvedCredentials&, const ResolvedCredentials&) = default;
    // "ResolvedCredentials(domain: ..., ...)" with the ten fields in order; the password is masked so
    // the text form can go to a log.
    QString toString() const;
};

size_t qHash(const ResolvedCredentials& c, size_t seed = 0);

} // namespace strovane::zorv
