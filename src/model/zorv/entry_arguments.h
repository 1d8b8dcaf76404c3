#pragma once

// What the server entry screens hand to their sub-screens (attachments, documentation), and what
// the attachment form gives back. Entries, vaults and tree nodes are the objects the screens share,
// so they compare by identity; text forms name them by id only, never their decrypted data.

#include "model/business/decrypted_entry.h"
#include "model/business/entry_arguments.h"
#include "model/zorv/generated/partial_connection_model.h"
#include "model/zorv/generated/zorv_vault.h"

#include <QList>

#include <memory>
#include <optional>

namespace strovane::zorv {

// The attachments sub-screen of a server entry needs what the dashboard's does: one record serves both.
using AttachmentArguments = biz::dashboard::AttachmentArguments;
using biz::DocumentationArguments;
using biz::DocumentationPageIntent;
template <class... Args> using ScreenCallback = biz::ScreenCallback<Args...>;

struct ZorvEntryArguments {
    std::shared_ptr<biz::DecryptedEntry> entry;
    // The list the entry was opened from; elements may be empty.
    std::optional<QList<std::shared_ptr<biz::DecryptedEntry>>> currentEntries;
    std::shared_ptr<ZorvVault> currentVault;
    // Lets the entry screen have the opening screen reload the vault's tree and entries.
    ScreenCallback<> onRefresh;
    std::shared_ptr<PartialConnectionModel> partialConnectionModel;
    // Opened from outside the vault tree: a folder's properties, the favourites or a search result.
    std::optional<bool> fromGoTo;
    std::optional<AttachmentArguments> attachmentArguments;
    std::optional<DocumentationArguments> documentationArguments;

    // Every field `other` sets replaces this record's; neither input changes.
    ZorvEntryArguments merge(const ZorvEntryArguments& other) const;

    friend bool operator==(const ZorvEntryArguments&, const ZorvEntryArguments&) = default;
    // "ZorvEntryArguments(entry: ..., ...)" with the eight fields in order.
    QString toString() const;
};

size_t qHash(const ZorvEntryArguments& arguments, size_t seed = 0);

// What the attachment form gives back: the attachment as edited (or as it was given) and whether it
// was saved; the list marks the row edited only when it was.
struct SaveAttachmentResult {
    biz::DecryptedAttachment attachment;
    bool saved = false;
};

} // namespace strovane::zorv
