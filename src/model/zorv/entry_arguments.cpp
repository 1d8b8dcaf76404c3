#include "model/zorv/entry_arguments.h"

#include <QHashFunctions>
#include <QStringList>

namespace strovane::zorv {

namespace {

QString text(const std::optional<QString>& v) {
    return v ? *v : QStringLiteral("null");
}

// An entry by its id: its decrypted data never goes into a text form.
QString text(const std::shared_ptr<biz::DecryptedEntry>& entry) {
    return entry ? QStringLiteral("DecryptedEntry(id: %1)").arg(text(entry->id)) : QStringLiteral("null");
}

} // namespace

ZorvEntryArguments ZorvEntryArguments::merge(const ZorvEntryArguments& other) const {
    ZorvEntryArguments out = *this;
    if (other.entry)
        out.entry = other.entry;
    if (other.currentEntries)
        out.currentEntries = other.currentEntries;
    if (other.currentVault)
        out.currentVault = other.currentVault;
    if (other.onRefresh)
        out.onRefresh = other.onRefresh;
    if (other.partialConnectionModel)
        out.partialConnectionModel = other.partialConnectionModel;
    if (other.fromGoTo)
        out.fromGoTo = other.fromGoTo;
    if (other.attachmentArguments)
        out.attachmentArguments = other.attachmentArguments;
    if (other.documentationArguments)
        out.documentationArguments = other.documentationArguments;
    return out;
}

QString ZorvEntryArguments::toString() const {
    QString list = QStringLiteral("null");
    if (currentEntries) {
        QStringList items;
        for (const auto& e : *currentEntries)
            items << text(e);
        list = u'[' + items.join(QStringLiteral(", ")) + u']';
    }
    const QString vault =
        currentVault ? QStringLiteral("ZorvVault(id: %1)").arg(text(currentVault->id)) : QStringLiteral("null");
    const QString node = partialConnectionModel
                             ? QStringLiteral("PartialConnectionModel(id: %1)").arg(partialConnectionModel->id)
                             : QStringLiteral("null");
    const QString goTo =
        fromGoTo ? (*fromGoTo ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null");
    const QStringList parts{
        QStringLiteral("entry: ") + text(entry),
        QStringLiteral("currentEntries: ") + list,
        QStringLiteral("currentVault: ") + vault,
        QStringLiteral("onRefresh: ") + (onRefresh ? QStringLiteral("Closure") : QStringLiteral("null")),
        QStringLiteral("partialConnectionModel: ") + node,
        QStringLiteral("fromGoTo: ") + goTo,
        QStringLiteral("attachmentArguments: ") +
            (attachmentArguments ? attachmentArguments->toString() : QStringLiteral("null")),
        QStringLiteral("documentationArguments: ") +
            (documentationArguments ? documentationArguments->toString() : QStringLiteral("null")),
    };
    return QStringLiteral("ZorvEntryArguments(") + parts.join(QStringLiteral(", ")) + u')';
}

size_t qHash(const ZorvEntryArguments& a, size_t seed) {
    QtPrivate::QHashCombine hash;
    seed = hash(seed, quintptr(a.entry.get()));
    seed = hash(seed, a.currentEntries.has_value());
    if (a.currentEntries)
        for (const auto& e : *a.currentEntries)
            seed = hash(seed, quintptr(e.get()));
    seed = hash(seed, quintptr(a.currentVault.get()));
    seed = hash(seed, quintptr(a.onRefresh.get()));
    seed = hash(seed, quintptr(a.partialConnectionModel.get()));
    seed = hash(seed, a.fromGoTo ? int(*a.fromGoTo) : -1);
    seed = hash(seed, a.attachmentArguments ? biz::dashboard::qHash(*a.attachmentArguments) : size_t(0));
    seed = hash(seed, a.documentationArguments ? biz::qHash(*a.documentationArguments) : size_t(0));
    return seed;
}

} // namespace strovane::zorv
