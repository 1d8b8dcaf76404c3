#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <QtGlobal>

#include <memory>
#include <optional>

namespace strovane {

namespace appdb {
struct BusinessApplication;
struct ZorvApplication;
} // namespace appdb

namespace biz {
class DecryptedEntry;
} // namespace biz

// The colour of a corner notice: none (transparent), or the theme's success or error colour.
enum class NoticeTone { plain, success, error };

// What the local stores tell the layers above them (shell, menu bar, toasts, vault sync). The ui layer fills it;
// every member has a neutral default so the stores work before that.
class StoreNotices {
public:
    virtual ~StoreNotices() = default;

    // The desktop menu bar takes an updated data-source row.
    virtual void setBusinessApp(const appdb::BusinessApplication&) {}
    virtual void setZorvApp(const appdb::ZorvApplication&) {}
    // The Entra pre-authentication store forgets a removed server's address.
    virtual void forgetPreAuthentication(const QString& /*serverUrl*/) {}
    // A toast with a text key of the locale bundles, shown for `durationMs`.
    virtual void showToast(const QString& /*textKey*/, int /*durationMs*/) {}
    // A corner notice in the main window with its colour; `caution` shows it as a caution.
    virtual void showNotice(const QString& textKey, NoticeTone /*tone*/, bool /*caution*/, int durationMs) {
        showToast(textKey, durationMs);
    }
    // A warning dialog with a title key and a message key.
    virtual void showWarning(const QString& /*titleKey*/, const QString& /*messageKey*/) {}
    // True while a Zorv server data source is the one loaded.
    virtual bool isZorv() { return false; }

    // ---- offline state ----
    // Whether the lock screen is showing.
    virtual bool isLockScreenShowing() { return false; }
    // Re-reads the polled data sources from the application database and restarts background polling of servers
    // and cloud organisations.
    virtual void restartPolling() {}
    virtual void cancelPolling() {}
    // Stores the forced-offline choice in the offline options; throws when it cannot.
    virtual QCoro::Task<void> saveForceOffline(bool forceOffline);
    // The network is back: reload the current data source, or keep the lock screen in front while locked.
    virtual QCoro::Task<void> reloadAfterReconnect();
    // Fetches a vault's entries from the network, skipping the cache (the entries service stores them as usual).
    // Throws on failure.
    virtual QCoro::Task<void> refreshVaultEntries(QString /*vaultId*/, bool /*isZorv*/);

    // ---- offline cache ----
    // Whether reads and writes of a data source must stay away from the network (the offline notifier's answer).
    virtual bool isOfflineFor(bool /*isZorv*/, const std::optional<QString>& /*zorvAppId*/) { return false; }
    // Whether reads of a data source must come from the cache only (the offline notifier's cache-read answer).
    virtual bool useCacheForReadsFor(bool /*isZorv*/, const std::optional<QString>& /*zorvAppId*/) { return false; }
    // The server shell takes the root entry of the vault being listed.
    virtual void setZorvVaultRoot(const biz::DecryptedEntry& /*root*/) {}
    // True while the vault shown is the cloud organisation's system vault.
    virtual bool isSystemVaultShown() { return false; }
    // The local server-data key ("zorvKey", Base64 text) that encrypts cached server secrets; none when it cannot
    // be read, and then server data is not cached.
    virtual QCoro::Task<std::optional<QString>> zorvEncryptionKey();
    // Whether the signed-in cloud user may keep entries offline.
    virtual QCoro::Task<bool> cloudUserCanAccessOffline();
    // The signed-in server user's offline-copy mode (0 forbids offline copies); none without a user, security part
    // or custom security.
    virtual QCoro::Task<std::optional<qint64>> zorvUserOfflineMode();
    // The cache now holds (or no longer holds) a vault's entries: the vault lists and the navigation follow.
    virtual void vaultEntriesLoadedChanged(const QString& /*vaultId*/, bool /*isZorv*/, bool /*loaded*/) {}

    // The localised name shown for a server vault without a name (the private vault); the text key until the ui
    // layer localises it.
    virtual QString privateVaultName() { return QStringLiteral("lblPrivateVault"); }

    static StoreNotices& current();
    static void install(std::shared_ptr<StoreNotices> notices);
};

} // namespace strovane
