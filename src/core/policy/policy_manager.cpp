#include "core/policy/policy_manager.h"

#include "core/log/log_helper.h"
#include "platform/policy_source/policy_source.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

namespace strovane {
namespace {

const char* const policyRegistryKey = "Software\\Policies\\Quorlen\\Strovane";

std::shared_ptr<PolicySource> defaultSource() {
    return std::make_shared<FilePolicySource>(
        [](const QString& problem) { LogHelper::writeInLog(problem, LogLevel::warning); });
}

// One template line: the indent, the text and a line feed.
void line(QString& out, int indent, const QString& text) {
    out += QString(indent, QLatin1Char(' '));
    out += text;
    out += QLatin1Char('\n');
}

QString l1(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

PolicyManager& PolicyManager::instance() {
    static PolicyManager manager;
    return manager;
}

PolicyManager::PolicyManager() = default;
PolicyManager::~PolicyManager() = default;

void PolicyManager::setSource(std::shared_ptr<PolicySource> source) {
    std::lock_guard lock(mutex_);
    source_ = std::move(source);
}

std::optional<QString> PolicyManager::readPolicyValue(Policies policy) {
    std::shared_ptr<PolicySource> source;
    {
        std::lock_guard lock(mutex_);
        if (!source_)
            source_ = defaultSource();
        source = source_;
    }
    const QString key = policyKey(policy);
    if (std::optional<QString> machine = source->fetchAppGPOSetting(true, key))
        return machine;
    return source->fetchAppGPOSetting(false, key);
}

PolicyValue PolicyManager::isPolicyEnabled(Policies policy) {
    const std::optional<QString> text = readPolicyValue(policy);
    if (QLatin1String(policyMetadata(policy).type) == QLatin1String("bool"))
        return text && (*text == QLatin1String("1") || *text == QLatin1String("true"));
    bool ok = false;
    const qint64 number = text ? text->toLongLong(&ok, 10) : 0;
    return ok ? number : qint64(0);
}

void PolicyManager::loadAllPolicies() {
    for (Policies policy : allPolicies) {
        const PolicyValue v = isPolicyEnabled(policy);
        std::lock_guard lock(mutex_);
        values_.insert(static_cast<int>(policy), v);
    }
}

std::optional<PolicyValue> PolicyManager::value(Policies policy) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.constFind(static_cast<int>(policy));
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}

bool PolicyManager::isEnabled(Policies policy) const {
    const std::optional<PolicyValue> v = value(policy);
    const bool* b = v ? std::get_if<bool>(&*v) : nullptr;
    return b && *b;
}

qint64 PolicyManager::intValue(Policies policy) const {
    const std::optional<PolicyValue> v = value(policy);
    const qint64* i = v ? std::get_if<qint64>(&*v) : nullptr;
    return i ? *i : 0;
}

void PolicyManager::clear() {
    std::lock_guard lock(mutex_);
    values_.clear();
}

QString PolicyManager::defaultPoliciesFolder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Policies");
}

bool PolicyManager::writePolicyFiles(const QString& folder) {
    if (!QDir().mkpath(folder))
        return false;
    const std::pair<const char*, QString> files[] = {{"Strovane.admx", generateAdmx()},
                                                     {"Strovane.adml", generateAdml()}};
    for (const auto& [name, text] : files) {
        QSaveFile file(folder + QLatin1Char('/') + QLatin1String(name));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(text.toUtf8());
        if (!file.commit())
            return false;
    }
    return true;
}

QFuture<bool> PolicyManager::generateWindowsPoliciesFiles(const QString& folder) {
    const QString target = folder.isEmpty() ? defaultPoliciesFolder() : folder;
    return QtConcurrent::run([target] {
        const bool ok = writePolicyFiles(target);
        // An installed program's folder is usually read-only; only advanced logging says so.
        if (!ok)
            LogHelper::writeAdvanced(QStringLiteral("Policy templates could not be written to %1").arg(target));
        return ok;
    });
}

QString PolicyManager::generateAdmx() {
    QString out;
    line(out, 0, l1(R"(<?xml version="1.0" encoding="utf-8"?>)"));
    line(out, 0, l1(R"(<policyDefinitions revision="1.0" schemaVersion="1.0">)"));
    line(out, 2, l1("<policyNamespaces>"));
    line(out, 4, l1(R"(<target prefix="qv" namespace="Quorlen.Strovane.Policies" />)"));
    line(out, 4, l1(R"(<using prefix="windows" namespace="Microsoft.Policies.Windows" />)"));
    line(out, 2, l1("</policyNamespaces>"));
    line(out, 2, l1(R"(<supersededAdm fileName="" />)"));
    line(out, 2, l1(R"(<resources minRequiredRevision="1.0" />)"));
    line(out, 2, l1("<categories>"));
    line(out, 4, l1(R"x(<category name="CAT_QUORLEN" displayName="$(string.Quorlen)">)x"));
    line(out, 6, l1(R"(<parentCategory ref="windows:AdministrativeTemplates" />)"));
    line(out, 4, l1("</category>"));
    line(out, 4, l1(R"x(<category name="CAT_STROVANE" displayName="$(string.StrovanePolicies)">)x"));
    line(out, 6, l1(R"(<parentCategory ref="CAT_QUORLEN" />)"));
    line(out, 4, l1("</category>"));
    line(out, 2, l1("</categories>"));
    line(out, 2, l1("<policies>"));
    for (Policies policy : allPolicies) {
        const QString n = policyKey(policy);
        const PolicyMetadata& meta = policyMetadata(policy);
        QString open = QStringLiteral(R"x(<policy name="%1" class="Both" displayName="$(string.Strovane_%1)" )x"
                                      R"x(explainText="$(string.Strovane_Explain_%1)" key="%2" valueName="%1" )x")
                           .arg(n, l1(policyRegistryKey));
        if (meta.isNumber())
            open += QStringLiteral(R"x(presentation="$(presentation.%1)")x").arg(l1(meta.number->presentation));
        open += QLatin1Char('>');
        line(out, 4, open);
        line(out, 6, l1(R"(<parentCategory ref="CAT_STROVANE" />)"));
        line(out, 6, l1(R"(<supportedOn ref="windows:SUPPORTED_Windows_10" />)"));
        if (meta.isNumber()) {
            line(out, 6, l1("<elements>"));
            line(out, 8,
                 QStringLiteral(R"(<decimal id="%1" valueName="%2" minValue="%3" maxValue="%4" />)")
                     .arg(l1(meta.number->presentation), n, l1(meta.number->minimum), l1(meta.number->maximum)));
            line(out, 6, l1("</elements>"));
        } else {
            line(out, 6, l1(R"(<enabledValue><decimal value="1" /></enabledValue>)"));
            line(out, 6, l1(R"(<disabledValue><decimal value="0" /></disabledValue>)"));
        }
        line(out, 4, l1("</policy>"));
    }
    line(out, 2, l1("</policies>"));
    line(out, 0, l1("</policyDefinitions>"));
    return out;
}

QString PolicyManager::generateAdml() {
    QString out;
    line(out, 0, l1(R"(<?xml version="1.0" encoding="utf-8"?>)"));
    line(out, 0,
         l1(R"(<policyDefinitionResources revision="1.0" schemaVersion="1.0" )"
            R"(xmlns="http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions">)"));
    line(out, 2, l1("<displayName>Quorlen Password Manager Policies (en)</displayName>"));
    line(out, 2, l1("<description>Localized resources for Quorlen Password Manager policies.</description>"));
    line(out, 2, l1("<resources>"));
    line(out, 4, l1("<stringTable>"));
    line(out, 6, l1(R"(<string id="Quorlen">Quorlen</string>)"));
    line(out, 6, l1(R"(<string id="StrovanePolicies">Quorlen Password Manager</string>)"));
    for (Policies policy : allPolicies) {
        const QString n = policyKey(policy);
        const PolicyMetadata& meta = policyMetadata(policy);
        // Written as they are: none of the texts holds a character that XML would need escaped.
        line(out, 6, QStringLiteral(R"(<string id="Strovane_%1">%2</string>)").arg(n, l1(meta.displayName)));
        line(out, 6, QStringLiteral(R"(<string id="Strovane_Explain_%1">%2</string>)").arg(n, l1(meta.explanation)));
    }
    line(out, 4, l1("</stringTable>"));
    line(out, 4, l1("<presentationTable>"));
    for (Policies policy : allPolicies) {
        const PolicyMetadata& meta = policyMetadata(policy);
        if (!meta.isNumber())
            continue;
        const PolicyNumberSettings& number = *meta.number;
        line(out, 6, QStringLiteral(R"(<presentation id="%1">)").arg(l1(number.presentation)));
        line(out, 8,
             QStringLiteral(R"(<decimalTextBox refId="%1" defaultValue="%2" spinStep="%3">%4 (%5-%6)</decimalTextBox>)")
                 .arg(l1(number.presentation), l1(number.defaultValue), l1(number.spinStep), l1(meta.displayName),
                      l1(number.minimum), l1(number.maximum)));
        line(out, 6, l1("</presentation>"));
    }
    line(out, 4, l1("</presentationTable>"));
    line(out, 2, l1("</resources>"));
    line(out, 0, l1("</policyDefinitionResources>"));
    return out;
}

} // namespace strovane
