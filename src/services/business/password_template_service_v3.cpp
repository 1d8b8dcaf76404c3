// Password templates and the password checks before a cloud entry is saved.

#include "services/business/password_template_service_v3.h"

#include "core/helpers/string_helper.h"
#include "core/i18n/translate.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

namespace strovane::biz {

namespace {

using cm::PasswordComplexityUsage;
using cm::PasswordComplexityValidation;
using cm::PasswordPwnedUsage;

// Data source id -> the last template list fetched for it; kept for the life of the process.
QHash<QString, QList<PasswordTemplate>>& lastFetchedTemplates() {
    static QHash<QString, QList<PasswordTemplate>> map;
    return map;
}

const cm::SecurityConnection* securityOf(const DecryptedEntry& e) {
    return e.connection ? e.connection->security() : nullptr;
}

PasswordPwnedUsage ownPwnedUsage(const DecryptedEntry& e) {
    const cm::SecurityConnection* s = securityOf(e);
    return s ? s->passwordPwnedUsage().value_or(PasswordPwnedUsage::Default) : PasswordPwnedUsage::Default;
}

PasswordTemplate customTemplate(const DecryptedEntry& e) {
    const cm::SecurityConnection* s = securityOf(e);
    PasswordTemplate t;
    t.id = QString::fromLatin1(PasswordTemplateServiceV3::kCustom);
    t.digitCharUsage = true;
    t.lowercaseCharUsage = true;
    t.symbolCharUsage = true;
    t.uppercaseCharUsage = true;
    t.customCharUsage = false;
    if (s) {
        t.minPasswordLength = s->passwordComplexityCustomMinimumLength();
        t.minLowercaseLetterCount = s->passwordComplexityCustomMinimumLowerCase();
        t.minDigitCharCount = s->passwordComplexityCustomMinimumNumeric();
        t.minSymbolCharCount = s->passwordComplexityCustomMinimumSymbol();
        t.minUppercaseLetterCount = s->passwordComplexityCustomMinimumUpperCase();
    }
    t.passwordGeneratorMode = 0;
    return t;
}

std::optional<PasswordTemplate> templateById(const QList<PasswordTemplate>& templates, const QString& id) {
    for (const PasswordTemplate& t : templates) {
        if (t.id == id)
            return t;
    }
    return std::nullopt;
}

QString selectorOf(const DecryptedEntry& e) {
    const cm::SecurityConnection* s = securityOf(e);
    return s ? s->passwordComplexityId().value_or(QString()) : QString();
}

qint64 count(const QString& text, const QRegularExpression& pattern) {
    qint64 n = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

} // namespace

PasswordTemplateServiceV3::PasswordTemplateServiceV3(std::shared_ptr<PasswordCheckSources> sources)
    : sources_(std::move(sources)) {}

void PasswordTemplateServiceV3::resetForTesting() {
    lastFetchedTemplates().clear();
}

QCoro::Task<std::optional<QList<PasswordTemplate>>> PasswordTemplateServiceV3::fetchTemplates() {
    const ResponseRecord response = co_await get(QString::fromLatin1(kBasePath), createHttpRequestHeader());
    if (response.statusCode != 200)
        co_return std::nullopt;
    QList<PasswordTemplate> templates;
    if (response.bodyBytes.trimmed().isEmpty())
        co_return templates;
    const QJsonValue decoded = StringHelper::jsonDecodeSafe(QString::fromUtf8(response.bodyBytes));
    if (!decoded.isArray())
        co_return std::nullopt;
    for (const QJsonValue& item : decoded.toArray()) {
        if (!item.isObject())
            continue;
        try {
            templates.append(PasswordTemplate::fromJson(item.toObject()));
        } catch (const std::exception&) {
            continue;
        }
    }
    co_return templates;
}

QCoro::Task<QList<PasswordTemplate>> PasswordTemplateServiceV3::getPasswordTemplates() {
    std::optional<QList<PasswordTemplate>> fetched = co_await fetchTemplates();
    co_return fetched.value_or(QList<PasswordTemplate>());
}

QCoro::Task<QList<PasswordTemplate>> PasswordTemplateServiceV3::templatesForEnforcement() {
    const std::optional<QString> dataSource = sources_ ? sources_->currentDataSourceId() : std::nullopt;
    std::optional<QList<PasswordTemplate>> fetched = co_await fetchTemplates();
    if (!dataSource)
        co_return fetched.value_or(QList<PasswordTemplate>());
    if (fetched)
        lastFetchedTemplates().insert(*dataSource, *fetched);
    co_return lastFetchedTemplates().value(*dataSource);
}

bool PasswordTemplateServiceV3::validatePassword(const QString& password, const PasswordTemplate& t) {
    if (t.passwordGeneratorMode.value_or(0) != 0)
        return true;
    static const QRegularExpression lowerPattern(QStringLiteral("[a-z]"));
    static const QRegularExpression upperPattern(QStringLiteral("[A-Z]"));
    static const QRegularExpression digitPattern(QStringLiteral("[0-9]"));
    const qint64 lower = count(password, lowerPattern);
    const qint64 upper = count(password, upperPattern);
    const qint64 digits = count(password, digitPattern);
    const qint64 length = password.size();
    const qint64 symbols = length - lower - upper - digits;
    const QString customChars = t.customChars.value_or(QString());
    qint64 custom = 0;
    for (const QChar c : password) {
        if (customChars.contains(c))
            ++custom;
    }
    if (length < t.minPasswordLength.value_or(0))
        return false;
    if (t.lowercaseCharUsage.value_or(false) && lower < t.minLowercaseLetterCount.value_or(0))
        return false;
    if (t.uppercaseCharUsage.value_or(false) && upper < t.minUppercaseLetterCount.value_or(0))
        return false;
    if (t.digitCharUsage.value_or(false) && digits < t.minDigitCharCount.value_or(0))
        return false;
    if (t.symbolCharUsage.value_or(false) && symbols < t.minSymbolCharCount.value_or(0))
        return false;
    if (t.customCharUsage.value_or(false) && custom < t.minCustomCharCount.value_or(0))
        return false;
    return true;
}

QString PasswordTemplateServiceV3::enforcementMessage(const PasswordTemplate& t) {
    QStringList lines;
    lines.append(Translate(QStringLiteral("lblPasswordLengthX"), QString::number(t.minPasswordLength.value_or(0))));
    auto add = [&](bool used, std::optional<qint64> minimum, const char* key) {
        if (used && minimum.value_or(0) > 0)
            lines.append(Translate(QString::fromLatin1(key), QString::number(*minimum)));
    };
    add(t.lowercaseCharUsage.value_or(false), t.minLowercaseLetterCount, "lblLowercaseCharacterCountX");
    add(t.uppercaseCharUsage.value_or(false), t.minUppercaseLetterCount, "lblUppercaseCharacterCountX");
    add(t.symbolCharUsage.value_or(false), t.minSymbolCharCount, "lblSymbolCharacterCountX");
    add(t.digitCharUsage.value_or(false), t.minDigitCharCount, "lblNumericCharacterCountX");
    if (t.customCharUsage.value_or(false) && t.minCustomCharCount.value_or(0) > 0)
        lines.append(Translate(QStringLiteral("lblIncludeAtLeastXOfY"), QString::number(*t.minCustomCharCount),
                               t.customChars.value_or(QString())));
    const QString excluded = t.excludedChars.value_or(QString());
    if (!excluded.isEmpty())
        lines.append(Translate(QStringLiteral("lblExcludeFollowingCharacters")) + QStringLiteral(": ") + excluded);
    return lines.join(QLatin1Char('\n'));
}

std::optional<PasswordTemplate> PasswordTemplateServiceV3::resolveTemplate(const DecryptedEntry& entry,
                                                                           const std::optional<DecryptedEntry>& root,
                                                                           const QList<PasswordTemplate>& templates,
                                                                           const std::optional<QString>& systemId) {
    const std::optional<PasswordTemplate> system =
        systemId ? templateById(templates, *systemId) : std::optional<PasswordTemplate>();
    const QString selector = selectorOf(entry);
    if (selector == QLatin1String(kNone))
        return std::nullopt;
    if (selector == QLatin1String(kCustom))
        return customTemplate(entry);
    if (selector == QLatin1String(kInherited))
        return system;
    if (!selector.isEmpty())
        return templateById(templates, selector);
    // Only the vault root is consulted, not the folders in between.
    if (entry.isRoot() || !root)
        return system;
    const QString rootSelector = selectorOf(*root);
    if (rootSelector == QLatin1String(kNone))
        return std::nullopt;
    if (rootSelector == QLatin1String(kCustom))
        return customTemplate(*root);
    if (rootSelector.isEmpty() || rootSelector == QLatin1String(kInherited))
        return system;
    return templateById(templates, rootSelector);
}

PasswordComplexityUsage PasswordTemplateServiceV3::effectiveComplexityUsage(const cm::SecurityConnection* s) {
    if (!s)
        return PasswordComplexityUsage::Default;
    const PasswordComplexityUsage own = s->passwordComplexityUsageOverride().value_or(PasswordComplexityUsage::Default);
    if (own != PasswordComplexityUsage::Default)
        return own;
    const std::optional<PasswordComplexityValidation> legacy = s->passwordComplexityValidationOverride();
    if (!legacy || *legacy == PasswordComplexityValidation::Default)
        return own;
    switch (*legacy) {
    case PasswordComplexityValidation::None:
        return PasswordComplexityUsage::None;
    case PasswordComplexityValidation::Required:
        return PasswordComplexityUsage::Enabled;
    case PasswordComplexityValidation::Warn:
        return PasswordComplexityUsage::EnabledWarning;
    case PasswordComplexityValidation::Inherited:
        return PasswordComplexityUsage::Inherited;
    default:
        return PasswordComplexityUsage::Default;
    }
}

void PasswordTemplateServiceV3::migrateLegacyComplexityOverride(cm::SecurityConnection* s) {
    if (!s)
        return;
    const std::optional<PasswordComplexityValidation> legacy = s->passwordComplexityValidationOverride();
    const PasswordComplexityUsage own = s->passwordComplexityUsageOverride().value_or(PasswordComplexityUsage::Default);
    if (own != PasswordComplexityUsage::Default || !legacy || *legacy == PasswordComplexityValidation::Default)
        return;
    s->setPasswordComplexityUsageOverride(effectiveComplexityUsage(s));
    s->setPasswordComplexityValidationOverride(PasswordComplexityValidation::Default);
}

PasswordComplexityUsage PasswordTemplateServiceV3::systemComplexityUsage(std::optional<qint64> enforcement) {
    if (enforcement == 5)
        return PasswordComplexityUsage::Enabled;
    if (enforcement == 4)
        return PasswordComplexityUsage::EnabledWarning;
    return PasswordComplexityUsage::None;
}

PasswordPwnedUsage PasswordTemplateServiceV3::systemPwnedUsage(std::optional<qint64> usage) {
    if (usage == 2)
        return PasswordPwnedUsage::Enabled;
    if (usage == 4)
        return PasswordPwnedUsage::Required;
    return PasswordPwnedUsage::None;
}

QList<DecryptedEntry> PasswordTemplateServiceV3::ancestorsOf(const std::optional<QString>& startId,
                                                             const QList<DecryptedEntry>& cachedEntries,
                                                             const std::optional<QString>& vaultId) {
    QHash<QString, const DecryptedEntry*> index;
    for (const DecryptedEntry& e : cachedEntries) {
        if (e.id)
            index.insert(*e.id, &e);
    }
    QList<DecryptedEntry> out;
    QSet<QString> seen;
    std::optional<QString> id = startId;
    while (id && index.contains(*id)) {
        if (seen.contains(*id)) {
            if (out.size() == 1)
                out.clear();
            break;
        }
        seen.insert(*id);
        const DecryptedEntry* e = index.value(*id);
        out.append(*e);
        id = e->metadata ? e->metadata->parentId : std::nullopt;
    }
    bool hasRoot = false;
    for (const DecryptedEntry& e : out)
        hasRoot = hasRoot || e.isRoot();
    if (!hasRoot) {
        if (std::optional<DecryptedEntry> root = vaultRoot(cachedEntries, vaultId))
            out.append(*root);
    }
    return out;
}

std::optional<DecryptedEntry> PasswordTemplateServiceV3::vaultRoot(const QList<DecryptedEntry>& cachedEntries,
                                                                   const std::optional<QString>& vaultId) {
    for (const DecryptedEntry& e : cachedEntries) {
        if (e.isRoot() && (!vaultId || e.parentVaultId == *vaultId))
            return e;
    }
    return std::nullopt;
}

PasswordComplexityUsage PasswordTemplateServiceV3::resolveComplexityUsage(const DecryptedEntry& entry,
                                                                          const std::optional<QString>& parentId,
                                                                          const QList<DecryptedEntry>& cachedEntries,
                                                                          std::optional<qint64> systemEnforcement,
                                                                          const std::optional<QString>& vaultId) {
    const PasswordComplexityUsage system = systemComplexityUsage(systemEnforcement);
    const PasswordComplexityUsage own = effectiveComplexityUsage(securityOf(entry));
    switch (own) {
    case PasswordComplexityUsage::None:
    case PasswordComplexityUsage::Enabled:
    case PasswordComplexityUsage::EnabledWarning:
        return own;
    case PasswordComplexityUsage::SystemSettings:
        return system;
    default:
        break;
    }
    if (!entry.isRoot()) {
        for (const DecryptedEntry& ancestor : ancestorsOf(parentId, cachedEntries, vaultId)) {
            const PasswordComplexityUsage usage = effectiveComplexityUsage(securityOf(ancestor));
            if (usage == PasswordComplexityUsage::SystemSettings)
                break;
            if (usage != PasswordComplexityUsage::Inherited && usage != PasswordComplexityUsage::Default)
                return usage;
            if (ancestor.isRoot())
                break;
        }
    }
    return system;
}

PasswordPwnedUsage PasswordTemplateServiceV3::resolvePwnedUsage(const DecryptedEntry& entry,
                                                                const std::optional<QString>& parentId,
                                                                const QList<DecryptedEntry>& cachedEntries,
                                                                std::optional<qint64> systemUsage,
                                                                const std::optional<QString>& vaultId) {
    const PasswordPwnedUsage system = systemPwnedUsage(systemUsage);
    const PasswordPwnedUsage own = ownPwnedUsage(entry);
    switch (own) {
    case PasswordPwnedUsage::None:
    case PasswordPwnedUsage::Enabled:
    case PasswordPwnedUsage::Required:
        return own;
    case PasswordPwnedUsage::SystemSettings:
        return system;
    default:
        break;
    }
    if (!entry.isRoot()) {
        for (const DecryptedEntry& ancestor : ancestorsOf(parentId, cachedEntries, vaultId)) {
            const PasswordPwnedUsage usage = ownPwnedUsage(ancestor);
            if (usage == PasswordPwnedUsage::SystemSettings)
                break;
            if (usage != PasswordPwnedUsage::Inherited && usage != PasswordPwnedUsage::Default)
                return usage;
            if (ancestor.isRoot())
                break;
        }
    }
    return system;
}

QList<DropdownValue> PasswordTemplateServiceV3::complexityUsageItems(bool entryIsRoot,
                                                                     std::optional<qint64> systemEnforcement,
                                                                     const std::optional<DecryptedEntry>& root,
                                                                     PasswordComplexityUsage current) {
    const PasswordComplexityUsage system = systemComplexityUsage(systemEnforcement);
    PasswordComplexityUsage inherited = root ? effectiveComplexityUsage(securityOf(*root)) : system;
    if (entryIsRoot || !root || inherited == PasswordComplexityUsage::Default ||
        inherited == PasswordComplexityUsage::Inherited)
        inherited = system;
    auto label = [](PasswordComplexityUsage usage) {
        switch (usage) {
        case PasswordComplexityUsage::None:
            return Translate(QStringLiteral("lblNone"));
        case PasswordComplexityUsage::Enabled:
            return Translate(QStringLiteral("lblRequired"));
        case PasswordComplexityUsage::EnabledWarning:
            return Translate(QStringLiteral("lblWarning"));
        case PasswordComplexityUsage::SystemSettings:
            return Translate(QStringLiteral("lblSystemSettings"));
        default:
            return Translate(QStringLiteral("lblInherited"));
        }
    };
    const QString systemText =
        Translate(QStringLiteral("lblSystemSettings")) + QStringLiteral(" (") + label(system) + QStringLiteral(")");
    QList<DropdownValue> items{
        {Translate(QStringLiteral("lblInherited")) + QStringLiteral(" (") + label(inherited) + QStringLiteral(")"),
         QStringLiteral("0")},
        {label(PasswordComplexityUsage::None), QStringLiteral("1")},
        {label(PasswordComplexityUsage::Enabled), QStringLiteral("2")},
        {label(PasswordComplexityUsage::EnabledWarning), QStringLiteral("3")},
    };
    if (!entryIsRoot)
        items.append({systemText, QStringLiteral("4")});
    else if (current == PasswordComplexityUsage::Inherited)
        items.append({systemText, QStringLiteral("4"), QJsonValue(QJsonValue::Undefined), false});
    if (current == PasswordComplexityUsage::SystemSettings)
        items.append({systemText, QStringLiteral("5"), QJsonValue(QJsonValue::Undefined), false});
    return items;
}

QCoro::Task<bool> PasswordTemplateServiceV3::checkPasswordTemplateValidation(std::optional<QString> password,
                                                                             PasswordCheckScreen* screen,
                                                                             DecryptedEntry* entry,
                                                                             std::optional<QString> parentId) {
    QList<std::optional<QString>> passwords{password};
    co_return co_await checkPasswordsTemplateValidation(passwords, screen, entry, parentId);
}

QCoro::Task<bool> PasswordTemplateServiceV3::forbiddenCheck(QStringList passwords,
                                                            std::optional<cm::ForbiddenPasswordUsage> usage,
                                                            PasswordCheckScreen* screen) {
    co_await sources_->ensureForbiddenRulesLoaded(usage != cm::ForbiddenPasswordUsage::None);
    QStringList lines;
    for (const QString& password : passwords) {
        for (const ForbiddenMatch& match : sources_->forbiddenMatches(password)) {
            const QString line =
                Translate(match.exact ? QStringLiteral("lblExactMatch") : QStringLiteral("lblContains")) +
                QStringLiteral(": \"") + match.word + QStringLiteral("\"");
            if (!lines.contains(line))
                lines.append(line);
        }
    }
    if (lines.isEmpty())
        co_return true;
    screen->hideLoader();
    if (screen->isMounted()) {
        const QString content = Translate(QStringLiteral("ThePasswordIsForbidden")) + QStringLiteral("\n\n") +
                                lines.join(QLatin1Char('\n'));
        co_await screen->showMessage(QStringLiteral("lblForbiddenPassword"), content);
    }
    co_return false;
}

QCoro::Task<bool> PasswordTemplateServiceV3::complexityCheck(QStringList passwords,
                                                             std::optional<PasswordTemplate> passwordTemplate,
                                                             PasswordComplexityUsage usage,
                                                             PasswordCheckScreen* screen) {
    if (!passwordTemplate)
        co_return true;
    bool allValid = true;
    for (const QString& password : passwords)
        allValid = allValid && validatePassword(password, *passwordTemplate);
    if (allValid)
        co_return true;
    screen->hideLoader();
    if (!screen->isMounted())
        co_return false;
    const QString content = Translate(QStringLiteral("ThePasswordDoesNotMeetThePasswordTemplateRequirements")) +
                            QStringLiteral("\n\n") + enforcementMessage(*passwordTemplate);
    if (usage == PasswordComplexityUsage::EnabledWarning) {
        const bool goOn = co_await screen->confirm(QStringLiteral("lblWarning"), content, QStringLiteral("lblContinue"),
                                                   QStringLiteral("lblEdit"));
        if (goOn)
            screen->showLoader();
        co_return goOn;
    }
    co_await screen->showMessage(QStringLiteral("lblError"), content);
    co_return false;
}

QCoro::Task<bool> PasswordTemplateServiceV3::pwnedCheck(QStringList passwords, DecryptedEntry* entry,
                                                        PasswordPwnedUsage usage, PasswordCheckScreen* screen) {
    const bool breached = co_await sources_->anyBreached(passwords);
    if (!breached)
        co_return true;
    screen->hideLoader();
    if (!screen->isMounted())
        co_return false;
    if (usage == PasswordPwnedUsage::Required) {
        co_await screen->showMessage(
            QStringLiteral("lblPwnedCheck"),
            Translate(QStringLiteral("ThisPasswordHasBeenPwnedPleaseChooseADifferentPassword")));
        co_return false;
    }
    const std::optional<PwnedChoice> choice = co_await screen->askPwnedChoice();
    if (choice == PwnedChoice::alwaysIgnore) {
        if (!entry->connection->security())
            entry->connection->setSecurity(cm::SecurityConnection());
        entry->connection->security()->setPasswordPwnedUsage(PasswordPwnedUsage::None);
    }
    if (choice == PwnedChoice::ignore || choice == PwnedChoice::alwaysIgnore) {
        screen->showLoader();
        co_return true;
    }
    co_return false;
}

QCoro::Task<bool> PasswordTemplateServiceV3::checkPasswordsTemplateValidation(QList<std::optional<QString>> passwords,
                                                                              PasswordCheckScreen* screen,
                                                                              DecryptedEntry* entry,
                                                                              std::optional<QString> parentId) {
    QStringList kept;
    for (const std::optional<QString>& password : passwords) {
        if (password && !password->isEmpty())
            kept.append(*password);
    }
    if (!entry || kept.isEmpty())
        co_return true;
    if (!sources_)
        throw std::logic_error("RefHolder not initialized");
    if (!entry->connection)
        entry->connection = cm::Connection();
    migrateLegacyComplexityOverride(entry->connection->security());

    std::optional<QString> vaultId = entry->parentVaultId;
    if (!vaultId)
        vaultId = sources_->currentVaultId();
    const std::optional<SystemSettings> settings = co_await sources_->systemSettings();
    const QList<DecryptedEntry> cached = sources_->cachedEntries();
    if (!screen->isMounted()) {
        screen->hideLoader();
        co_return false;
    }

    const bool allowed =
        co_await forbiddenCheck(kept, settings ? settings->forbiddenPasswordUsage : std::nullopt, screen);
    if (!allowed)
        co_return false;

    const PasswordComplexityUsage complexity = resolveComplexityUsage(
        *entry, parentId, cached, settings ? settings->passwordTemplateEnforcement : std::nullopt, vaultId);
    if (complexity == PasswordComplexityUsage::Enabled || complexity == PasswordComplexityUsage::EnabledWarning) {
        const std::optional<DecryptedEntry> root = vaultRoot(cached, vaultId);
        const QList<PasswordTemplate> templates = co_await templatesForEnforcement();
        if (!screen->isMounted()) {
            screen->hideLoader();
            co_return false;
        }
        const std::optional<PasswordTemplate> applied =
            resolveTemplate(*entry, root, templates, settings ? settings->passwordTemplateId : std::nullopt);
        const bool meets = co_await complexityCheck(kept, applied, complexity, screen);
        if (!meets) {
            screen->hideLoader();
            co_return false;
        }
    }

    const PasswordPwnedUsage pwned =
        resolvePwnedUsage(*entry, parentId, cached, settings ? settings->passwordPwnedUsage : std::nullopt, vaultId);
    if (pwned != PasswordPwnedUsage::Enabled && pwned != PasswordPwnedUsage::Required)
        co_return true;
    const bool passes = co_await pwnedCheck(kept, entry, pwned, screen);
    if (!passes)
        screen->hideLoader();
    co_return passes;
}

} // namespace strovane::biz
