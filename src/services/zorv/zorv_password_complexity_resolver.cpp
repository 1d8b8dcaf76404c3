#include "services/zorv/zorv_password_complexity_resolver.h"

#include "model/connection/generated/enums/password_complexity_validation.h"
#include "model/connection/generated/security_connection.h"

#include <QRegularExpression>
#include <QSet>

namespace strovane::zorv {

using Usage = cm::PasswordComplexityUsage;

namespace {

const QString kInherited = QStringLiteral("<<Inherited>>");
const QString kNone = QStringLiteral("<<None>>");
const QString kCustom = QStringLiteral("<<Custom>>");
const QString kSysSettings = QStringLiteral("<<SysSettings>>");
const QString kList = QStringLiteral("<<List>>");

const cm::SecurityConnection* securityOf(const std::optional<biz::DecryptedEntry>& entry) {
    if (!entry || !entry->connection) {
        return nullptr;
    }
    return entry->connection->security();
}

bool isRoot(const std::optional<biz::DecryptedEntry>& entry) {
    return entry && entry->isRoot();
}

QString complexityId(const std::optional<biz::DecryptedEntry>& entry) {
    const cm::SecurityConnection* security = securityOf(entry);
    return security ? security->passwordComplexityId().value_or(QString()) : QString();
}

PasswordComplexity customComplexityOf(const std::optional<biz::DecryptedEntry>& entry) {
    const cm::SecurityConnection* security = securityOf(entry);
    PasswordComplexity c;
    c.id = kCustom;
    c.name = kCustom;
    c.length = 0;
    if (security) {
        c.minimumLengthCount = security->passwordComplexityCustomMinimumLength().value_or(0);
        c.minimumLowerCaseCount = security->passwordComplexityCustomMinimumLowerCase().value_or(0);
        c.minimumUpperCaseCount = security->passwordComplexityCustomMinimumUpperCase().value_or(0);
        c.minimumNumericCount = security->passwordComplexityCustomMinimumNumeric().value_or(0);
        c.minimumSymbolCount = security->passwordComplexityCustomMinimumSymbol().value_or(0);
    }
    c.isEmpty = false;
    return c;
}

int matches(const QRegularExpression& pattern, const QString& text) {
    int n = 0;
    for (QRegularExpressionMatchIterator it = pattern.globalMatch(text); it.hasNext(); it.next()) {
        ++n;
    }
    return n;
}

QSet<char32_t> codePoints(const QString& text) {
    QSet<char32_t> out;
    for (const char32_t c : text.toUcs4()) {
        out.insert(c);
    }
    return out;
}

} // namespace

ZorvPolicyChain ZorvPasswordComplexityResolver::buildInheritanceChain(const QList<biz::DecryptedEntry>& ancestors,
                                                                      const std::optional<biz::DecryptedEntry>& entry,
                                                                      const std::optional<biz::DecryptedEntry>& root) {
    ZorvPolicyChain chain{entry};
    std::optional<biz::DecryptedEntry> chainRoot = root;
    for (const biz::DecryptedEntry& ancestor : ancestors) {
        if (ancestor.isRoot()) {
            if (!chainRoot) {
                chainRoot = ancestor;
            }
            continue;
        }
        chain.append(ancestor);
    }
    chain.append(chainRoot);
    return chain;
}

Usage ZorvPasswordComplexityResolver::ownUsage(const std::optional<biz::DecryptedEntry>& entry) {
    const cm::SecurityConnection* security = securityOf(entry);
    if (!security) {
        return Usage::Default;
    }
    const std::optional<Usage> usage = security->passwordComplexityUsageOverride();
    if (usage && *usage != Usage::Default) {
        return *usage;
    }
    switch (security->passwordComplexityValidationOverride().value_or(cm::PasswordComplexityValidation::Default)) {
    case cm::PasswordComplexityValidation::None:
        return Usage::None;
    case cm::PasswordComplexityValidation::Required:
        return Usage::Enabled;
    case cm::PasswordComplexityValidation::Warn:
        return Usage::EnabledWarning;
    case cm::PasswordComplexityValidation::Inherited:
        return Usage::Inherited;
    case cm::PasswordComplexityValidation::Default:
        return Usage::Default;
    }
    return Usage::Default;
}

Usage ZorvPasswordComplexityResolver::dataSourceUsage() const {
    const Usage usage = settings_ ? settings_->passwordComplexityUsage.value_or(Usage::Default) : Usage::Default;
    return usage == Usage::Default || usage == Usage::Inherited ? Usage::None : usage;
}

Usage ZorvPasswordComplexityResolver::resolveUsage(const ZorvPolicyChain& chain) const {
    for (const std::optional<biz::DecryptedEntry>& element : chain) {
        const Usage own = ownUsage(element);
        if (own != Usage::Inherited && own != Usage::Default) {
            return own == Usage::SystemSettings ? dataSourceUsage() : own;
        }
        if (isRoot(element)) {
            break;
        }
    }
    return dataSourceUsage();
}

ResolvedZorvPasswordPolicy ZorvPasswordComplexityResolver::templatePolicy(const QString& id, Usage usage) const {
    ResolvedZorvPasswordPolicy policy;
    policy.usage = usage;
    for (const PasswordConfiguration& t : templates_) {
        if (t.id == id) {
            policy.passwordTemplate = t;
            return policy;
        }
    }
    policy.templateMissing = true;
    return policy;
}

ResolvedZorvPasswordPolicy ZorvPasswordComplexityResolver::dataSourceDefaultPolicy(Usage usage) const {
    const QString id = settings_ ? settings_->defaultPasswordTemplate.value_or(QString()) : QString();
    if (id.isEmpty()) {
        return ResolvedZorvPasswordPolicy::neutral();
    }
    return templatePolicy(id, usage);
}

ResolvedZorvPasswordPolicy ZorvPasswordComplexityResolver::resolveTemplate(const ZorvPolicyChain& chain,
                                                                           Usage usage) const {
    for (const std::optional<biz::DecryptedEntry>& element : chain) {
        const QString id = complexityId(element);
        if (id.isEmpty() || id == kInherited) {
            if (isRoot(element)) {
                return dataSourceDefaultPolicy(usage);
            }
            continue;
        }
        if (id == kNone) {
            return ResolvedZorvPasswordPolicy::neutral();
        }
        if (id == kCustom) {
            ResolvedZorvPasswordPolicy policy;
            policy.usage = usage;
            policy.complexity = customComplexityOf(element);
            return policy;
        }
        if (id == kSysSettings || id == kList) {
            return dataSourceDefaultPolicy(usage);
        }
        return templatePolicy(id, usage);
    }
    return dataSourceDefaultPolicy(usage);
}

ResolvedZorvPasswordPolicy ZorvPasswordComplexityResolver::resolve(const ZorvPolicyChain& chain) const {
    const Usage usage = resolveUsage(chain);
    if (usage == Usage::None) {
        return ResolvedZorvPasswordPolicy::neutral();
    }
    return resolveTemplate(chain, usage);
}

bool meetsPasswordComplexity(const QString& password, const PasswordComplexity& complexity) {
    static const QRegularExpression lowercase(QStringLiteral("[a-z]"));
    static const QRegularExpression uppercase(QStringLiteral("[A-Z]"));
    static const QRegularExpression numeric(QStringLiteral("[0-9]"));
    static const QRegularExpression symbol(QStringLiteral("[!-/:-@\\[-`{-~]"));
    return password.size() >= complexity.minimumLengthCount &&
           matches(lowercase, password) >= complexity.minimumLowerCaseCount &&
           matches(uppercase, password) >= complexity.minimumUpperCaseCount &&
           matches(numeric, password) >= complexity.minimumNumericCount &&
           matches(symbol, password) >= complexity.minimumSymbolCount;
}

bool isZorvSpecialCharacter(char32_t c) {
    switch (c) {
    case U' ':
    case U'-':
    case U'_':
    case U'(':
    case U')':
    case U'[':
    case U']':
    case U'{':
    case U'}':
    case U'<':
    case U'>':
        return false;
    default:
        return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
               (c >= 0x7B && c <= 0x7E);
    }
}

PasswordTemplateCounts PasswordTemplateCounts::of(const QString& password, const PasswordConfiguration& t) {
    const QSet<char32_t> custom = codePoints(t.customCharacters);
    const QSet<char32_t> exclude = codePoints(t.customExcludeCharacters);
    PasswordTemplateCounts counts;
    // toUcs4 joins a surrogate pair into one code point and keeps a lone surrogate as its own.
    for (const char32_t c : password.toUcs4()) {
        ++counts.total;
        if (custom.contains(c)) {
            ++counts.custom;
        }
        if (exclude.contains(c)) {
            ++counts.excluded;
        }
        if (c >= U'a' && c <= U'z') {
            ++counts.lower;
        } else if (c >= U'A' && c <= U'Z') {
            ++counts.upper;
        } else if (c >= U'0' && c <= U'9') {
            ++counts.digits;
        } else if (isZorvSpecialCharacter(c)) {
            ++counts.special;
        } else if (c >= 0xA1 && c <= 0xFF) {
            ++counts.highAnsi;
        } else if (c == U'-') {
            ++counts.minus;
        } else if (c == U' ') {
            ++counts.space;
        } else if (c == U'_') {
            ++counts.underline;
        } else if (QStringView(u"()[]{}<>").contains(QChar(static_cast<char16_t>(c))) && c < 0x80) {
            ++counts.brackets;
        }
    }
    return counts;
}

bool meetsPasswordTemplate(const QString& password, const PasswordConfiguration& t) {
    if (t.mode != biz::PasswordGeneratorMode::Default && t.mode != biz::PasswordGeneratorMode::SpecifiedSettings) {
        return true;
    }
    const PasswordTemplateCounts n = PasswordTemplateCounts::of(password, t);
    if (n.total < t.length) {
        return false;
    }
    const std::pair<bool, std::pair<int, qint64>> classes[] = {
        {t.includeLowerCase, {n.lower, t.lowerCaseMin}},  {t.includeUpperCase, {n.upper, t.upperCaseMin}},
        {t.includeDigits, {n.digits, t.digitsMin}},       {t.includeSpecialChar, {n.special, t.specialCharMin}},
        {t.includeHighAnsi, {n.highAnsi, t.highAnsiMin}}, {t.includeMinus, {n.minus, t.minusMin}},
        {t.includeSpace, {n.space, t.spaceMin}},          {t.includeUnderline, {n.underline, t.underlineMin}},
        {t.includeBrackets, {n.brackets, t.bracketsMin}},
    };
    for (const auto& [on, count] : classes) {
        if (on && count.first < count.second) {
            return false;
        }
    }
    const qint64 customMin = t.customCharacters.isEmpty() ? 0 : t.customCharactersMin;
    return n.custom >= customMin && n.excluded == 0;
}

} // namespace strovane::zorv
