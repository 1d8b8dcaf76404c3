#pragma once

#include "model/business/decrypted_entry.h"
#include "model/business/generated/vault.h"
#include "model/client/resolved_decrypted_entry.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace strovane {

// The payload of one node of an entry tree or list. No onTap makes the node inert.
struct CustomDecryptedEntry {
    struct Args {
        std::function<void()> onTap;
        std::shared_ptr<biz::DecryptedEntry> entry;
        std::optional<bool> selected;
        std::optional<QList<QPointer<QWidget>>> trailingWidgets;
        std::optional<QList<QPointer<QWidget>>> hoverTrailingWidgets;
        bool favoriteFolder = false;
        std::shared_ptr<biz::Vault> vault;
        QPointer<QWidget> customIcon;
        bool enabled = true;
        std::optional<QString> disabledReason; // tooltip of a disabled node
        std::shared_ptr<ResolvedDecryptedEntry> resolvedEntry;
    };

    CustomDecryptedEntry() = default;
    explicit CustomDecryptedEntry(Args args) : args_(std::move(args)) {}

    const std::function<void()>& onTap() const { return args_.onTap; }
    const std::shared_ptr<biz::DecryptedEntry>& entry() const { return args_.entry; }
    const std::optional<bool>& selected() const { return args_.selected; }
    const std::optional<QList<QPointer<QWidget>>>& trailingWidgets() const { return args_.trailingWidgets; }
    const std::optional<QList<QPointer<QWidget>>>& hoverTrailingWidgets() const { return args_.hoverTrailingWidgets; }
    bool favoriteFolder() const { return args_.favoriteFolder; }
    const std::shared_ptr<biz::Vault>& vault() const { return args_.vault; }
    const QPointer<QWidget>& customIcon() const { return args_.customIcon; }
    bool enabled() const { return args_.enabled; }
    const std::optional<QString>& disabledReason() const { return args_.disabledReason; }
    const std::shared_ptr<ResolvedDecryptedEntry>& resolvedEntry() const { return args_.resolvedEntry; }

    // The tree views' key of the node; no constructor argument sets it.
    std::optional<qint64> nodeKey;

private:
    Args args_;
};

} // namespace strovane
