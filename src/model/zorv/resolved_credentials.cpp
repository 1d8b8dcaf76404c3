#include "model/zorv/resolved_credentials.h"

namespace strovane::zorv {

namespace {

QString textOf(const std::optional<QString>& v) {
    return v ? *v : QStringLiteral("null");
}
QString textOf(const std::optional<cm::RawJson>& v) {
    return v ? QString::fromUtf8(v->text) : QStringLiteral("null");
}

} // namespace

QString ResolvedCredentials::toString() const {
    const QString node = linkedPartial
                             ? QStringLiteral("PartialConnectionModel(") + linkedPartial->id + QLatin1Char(')')
                             : QStringLiteral("null");
    return QStringLiteral("ResolvedCredentials(domain: %1, password: %2, type: %3, credentialType: %4, userName: %5, "
                          "pamCredentialID: %6, connectionID: %7, credentialDynamicValue: %8, linkedPartial: %9, "
                          "isSealed: %10)")
        .arg(domain, password.isEmpty() ? QString() : QStringLiteral("***"), textOf(type), textOf(credentialType),
             userName, pamCredentialID, textOf(connectionID), textOf(credentialDynamicValue), node)
        .arg(isSealed ? QStringLiteral("true") : QStringLiteral("false"));
}

size_t qHash(const ResolvedCredentials& c, size_t seed) {
    QtPrivate::QHashCombine hash;
    seed = hash(seed, c.domain);
    seed = hash(seed, c.password);
    seed = hash(seed, c.type ? c.type->text : QByteArray());
    seed = hash(seed, c.credentialType ? c.credentialType->text : QByteArray());
    seed = hash(seed, c.userName);
    seed = hash(seed, c.pamCredentialID);
    seed = hash(seed, c.connectionID.value_or(QString()));
    seed = hash(seed, c.credentialDynamicValue ? c.credentialDynamicValue->text : QByteArray());
    seed = hash(seed, quintptr(c.linkedPartial.get()));
    seed = hash(seed, c.isSealed);
    return seed;
}

} // namespace strovane::zorv
