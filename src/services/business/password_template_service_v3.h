#pragma once

// Password templates of a cloud organisation, and the checks a cloud entry's passwords pass before
// the entry is saved: forbidden words, the template that applies, and the breached-password range.

#include "model/business/decrypted_entry.h"
#include "model/business/dropdown_value.h"
#include "model/business/generated/password_template.h"
#include "model/business/generated/system_settings.h"
#include "model/connection/generated/enums/password_complexity_usage.h"
#include "model/connection/generated/enums/password_pwned_usage.h"
#include "model/connection/generated/security_connection.h"
#include "net/transport/business_requests.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace strovane::biz {

enum class PwnedChoice { changePassword, ignore, alwaysIgnore };

// The screen a check runs for: its loading overlay and its dialogs. Supplied by the cloud editors.
class PasswordCheckScreen {
public:
    virtual ~PasswordCheckScreen() = default;
    virtual bool isMounted() const = 0;
    virtual void hideLoader() = 0;
    virtual void showLoader() = 0;
    // A dialog with one "lblOk" button.
    virtual QCoro::Task<void> showMessage(QString titleKey, QString content) = 0;
    // A dialog with a confirm and a cancel button; true on confirm.
    virtual QCoro::Task<bool> confirm(QString titleKey, QString content, QString confirmKey, QString cancelKey) = 0;
    // The three-button breached-password dialog; none when dismissed.
    virtual QCoro::Task<std::optional<PwnedChoice>> askPwnedChoice() = 0;
};

// One forbidden-password rule that a password breaks.
struct ForbiddenMatch {
    QString word;
    bool exact = false;
};

// What the checks read beyond the entry. Supplied by the shared application state.
class PasswordCheckSources {
public:
    virtual ~PasswordCheckSources() = default;
    virtual std::optional<QString> currentDataSourceId() = 0;
    virtual std::optional<QString> currentVaultId() = 0;
    virtual QCoro::Task<std::optional<SystemSettings>> systemSettings() = 0;
    virtual QList<DecryptedEntry> cachedEntries() = 0;
    virtual QCoro::Task<void> ensureForbiddenRulesLoaded(bool enabled) = 0;
    virtual QList<ForbiddenMatch> forbiddenMatches(const QString& password) = 0;
    // Whether any of the passwords is in the breached-password range service.
    virtual QCoro::Task<bool> anyBreached(QStringList passwords) = 0;
};

class PasswordTemplateServiceV3 : public BusinessRequests {
public:
    static constexpr const char* kBasePath = "/password-templates";
    static constexpr const char* kNone = "<<None>>";
    static constexpr const char* kCustom = "<<Custom>>";
    static constexpr const char* kInherited = "<<Inherited>>";

    explicit PasswordTemplateServiceV3(std::shared_ptr<PasswordCheckSources> sources = nullptr);

    QCoro::Task<QList<PasswordTemplate>> getPasswordTemplates();
    // The templates of the current data source; a failed fetch falls back to the last list
    // fetched for that data source.
    QCoro::Task<QList<PasswordTemplate>> templatesForEnforcement();

    QCoro::Task<bool> checkPasswordTemplateValidation(std::optional<QString> password, PasswordCheckScreen* screen,
                                                      DecryptedEntry* entry, std::optional<QString> parentId);
    // True when the entry may be saved. The entry's settings may be changed (legacy setting
    // migrated, breach check turned off for it); the caller saves them with the entry.
    QCoro::Task<bool> checkPasswordsTemplateValidation(QList<std::optional<QString>> passwords,
                                                       PasswordCheckScreen* screen, DecryptedEntry* entry,
                                                       std::optional<QString> parentId);

    static bool validatePassword(const QString& password, const PasswordTemplate& passwordTemplate);
    static QString enforcementMessage(const PasswordTemplate& passwordTemplate);
    static std::optional<PasswordTemplate> resolveTemplate(const DecryptedEntry& entry,
                                                           const std::optional<DecryptedEntry>& vaultRoot,
                                                           const QList<PasswordTemplate>& templates,
                                                           const std::optional<QString>& systemTemplateId);
    static cm::PasswordComplexityUsage resolveComplexityUsage(const DecryptedEntry& entry,
                                                              const std::optional<QString>& parentId,
                                                              const QList<DecryptedEntry>& cachedEntries,
                                                              std::optional<qint64> systemEnforcement,
                                                              const std::optional<QString>& vaultId);
    static cm::PasswordPwnedUsage resolvePwnedUsage(const DecryptedEntry& entry, const std::optional<QString>& parentId,
                                                    const QList<DecryptedEntry>& cachedEntries,
                                                    std::optional<qint64> systemPwnedUsage,
                                                    const std::optional<QString>& vaultId);
    static cm::PasswordComplexityUsage effectiveComplexityUsage(const cm::SecurityConnection* security);
    static void migrateLegacyComplexityOverride(cm::SecurityConnection* security);
    static QList<DecryptedEntry> ancestorsOf(const std::optional<QString>& startId,
                                             const QList<DecryptedEntry>& cachedEntries,
                                             const std::optional<QString>& vaultId);
    static std::optional<DecryptedEntry> vaultRoot(const QList<DecryptedEntry>& cachedEntries,
                                                   const std::optional<QString>& vaultId);
    static QList<DropdownValue> complexityUsageItems(bool entryIsRoot, std::optional<qint64> systemEnforcement,
                                                     const std::optional<DecryptedEntry>& vaultRoot,
                                                     cm::PasswordComplexityUsage currentUsage);
    static cm::PasswordComplexityUsage systemComplexityUsage(std::optional<qint64> enforcement);
    static cm::PasswordPwnedUsage systemPwnedUsage(std::optional<qint64> usage);

    // Process-wide memory of template lists; for tests.
    static void resetForTesting();

private:
    QCoro::Task<std::optional<QList<PasswordTemplate>>> fetchTemplates();
    QCoro::Task<bool> forbiddenCheck(QStringList passwords, std::optional<cm::ForbiddenPasswordUsage> usage,
                                     PasswordCheckScreen* screen);
    QCoro::Task<bool> complexityCheck(QStringList passwords, std::optional<PasswordTemplate> passwordTemplate,
                                      cm::PasswordComplexityUsage usage, PasswordCheckScreen* screen);
    QCoro::Task<bool> pwnedCheck(QStringList passwords, DecryptedEntry* entry, cm::PasswordPwnedUsage usage,
                                 PasswordCheckScreen* screen);

    std::shared_ptr<PasswordCheckSources> sources_;
};

} // namespace strovane::biz
