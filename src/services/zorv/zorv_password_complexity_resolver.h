#pragma once

// Which password policy applies to a server entry (inherited along its folders up to the vault root, else
// the data source's defaults) and whether a password meets a template or a complexity rule.

#include "model/business/decrypted_entry.h"
#include "model/connection/generated/enums/password_complexity_usage.h"
#include "model/zorv/generated/data_source_settings.h"
#include "model/zorv/generated/password_complexity.h"
#include "model/zorv/generated/password_configuration.h"

#include <optional>

namespace strovane::zorv {

struct ResolvedZorvPasswordPolicy {
    cm::PasswordComplexityUsage usage = cm::PasswordComplexityUsage::None;
    std::optional<PasswordConfiguration> passwordTemplate;
    std::optional<PasswordComplexity> complexity;
    bool templateMissing = false;

    bool checks() const {
        return usage == cm::PasswordComplexityUsage::Enabled || usage == cm::PasswordComplexityUsage::EnabledWarning;
    }
    static ResolvedZorvPasswordPolicy neutral() { return {}; }
};

using ZorvPolicyChain = QList<std::optional<biz::DecryptedEntry>>;

class ZorvPasswordComplexityResolver {
public:
    ZorvPasswordComplexityResolver(std::optional<DataSourceSettings> settings, QList<PasswordConfiguration> templates)
        : settings_(std::move(settings)), templates_(std::move(templates)) {}

    ResolvedZorvPasswordPolicy resolve(const ZorvPolicyChain& chain) const;

    // The entry, its ancestors that are not roots (nearest first), then the root (or the first ancestor
    // that is one).
    static ZorvPolicyChain buildInheritanceChain(const QList<biz::DecryptedEntry>& ancestors,
                                                 const std::optional<biz::DecryptedEntry>& entry,
                                                 const std::optional<biz::DecryptedEntry>& root);

    // An entry's own usage, from its usage override or else its validation override.
    static cm::PasswordComplexityUsage ownUsage(const std::optional<biz::DecryptedEntry>& entry);

private:
    cm::PasswordComplexityUsage dataSourceUsage() const;
    cm::PasswordComplexityUsage resolveUsage(const ZorvPolicyChain& chain) const;
    ResolvedZorvPasswordPolicy resolveTemplate(const ZorvPolicyChain& chain, cm::PasswordComplexityUsage usage) const;
    ResolvedZorvPasswordPolicy dataSourceDefaultPolicy(cm::PasswordComplexityUsage usage) const;
    ResolvedZorvPasswordPolicy templatePolicy(const QString& id, cm::PasswordComplexityUsage usage) const;

    std::optional<DataSourceSettings> settings_;
    QList<PasswordConfiguration> templates_;
};

// The twelve counters of a password against a template.
struct PasswordTemplateCounts {
    int total = 0;
    int lower = 0;
    int upper = 0;
    int digits = 0;
    int special = 0;
    int highAnsi = 0;
    int minus = 0;
    int space = 0;
    int underline = 0;
    int brackets = 0;
    int custom = 0;
    int excluded = 0;

    static PasswordTemplateCounts of(const QString& password, const PasswordConfiguration& passwordTemplate);
};

bool meetsPasswordComplexity(const QString& password, const PasswordComplexity& complexity);
bool meetsPasswordTemplate(const QString& password, const PasswordConfiguration& passwordTemplate);
bool isZorvSpecialCharacter(char32_t codePoint);

} // namespace strovane::zorv
