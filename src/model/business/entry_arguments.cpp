#include "model/business/entry_arguments.h"

#include <QStringList>

namespace strovane::biz {

namespace {

QString text(const std::optional<bool>& v) {
    return v ? (*v ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null");
}

QString text(const std::optional<QString>& v) {
    return v ? *v : QStringLiteral("null");
}

template <class F> QString text(const std::shared_ptr<const F>& callback) {
    return callback ? QStringLiteral("Closure") : QStringLiteral("null");
}

// An entry by its id: its decrypted data never goes into a text form.
QString text(const std::shared_ptr<DecryptedEntry>& entry) {
    return entry ? QStringLiteral("DecryptedEntry(id: %1)").arg(text(entry->id)) : QStringLiteral("null");
}

QString fields(const char* record, const QList<std::pair<const char*, QString>>& values) {
    QStringList parts;
    for (const auto& [name, value] : values)
        parts << QLatin1String(name) + QStringLiteral(": ") + value;
    return QLatin1String(record) + u'(' + parts.join(QStringLiteral(", ")) + u')';
}

QString attachmentsText(const std::optional<QList<DecryptedAttachment>>& list) {
    if (!list)
        return QStringLiteral("null");
    QStringList ids;
    for (const DecryptedAttachment& a : *list)
        ids << QStringLiteral("DecryptedAttachment(id: %1)").arg(text(a.id));
    return u'[' + ids.join(QStringLiteral(", ")) + u']';
}

} // namespace

QString AttachmentArguments::toString() const {
    return fields("AttachmentArguments", {{"attachments", attachmentsText(attachments)},
                                          {"canManageAttachments", text(canManageAttachments)},
                                          {"canViewSensitive", text(canViewSensitive)},
                                          {"onUpdateAttachmentCount", text(onUpdateAttachmentCount)},
                                          {"onAttachmentsChanged", text(onAttachmentsChanged)}});
}

QString dashboard::AttachmentArguments::toString() const {
    return fields("AttachmentArguments", {{"canViewAttachments", text(canViewAttachments)},
                                          {"canManageAttachments", text(canManageAttachments)},
                                          {"onUpdateAttachmentCount", text(onUpdateAttachmentCount)}});
}

size_t dashboard::qHash(const AttachmentArguments& a, size_t seed) {
    const int view = a.canViewAttachments ? int(*a.canViewAttachments) : -1;
    const int manage = a.canManageAttachments ? int(*a.canManageAttachments) : -1;
    return qHashMulti(seed, view, manage, quintptr(a.onUpdateAttachmentCount.get()));
}

QString documentationPageIntentName(DocumentationPageIntent intent) {
    switch (intent) {
    case DocumentationPageIntent::view:
        return QStringLiteral("view");
    case DocumentationPageIntent::edit:
        return QStringLiteral("edit");
    case DocumentationPageIntent::add:
        return QStringLiteral("add");
    }
    return {};
}

bool operator==(const DocumentationArguments& a, const DocumentationArguments& b) {
    return a.handbookId == b.handbookId && a.canManageDocumentation == b.canManageDocumentation &&
           a.intent == b.intent && a.entryId == b.entryId && a.vaultId == b.vaultId;
}

size_t qHash(const DocumentationArguments& d, size_t seed) {
    const int intent = d.intent ? int(*d.intent) : -1;
    const int manage = d.canManageDocumentation ? int(*d.canManageDocumentation) : -1;
    return qHashMulti(seed, text(d.handbookId), manage, intent, text(d.entryId), text(d.vaultId));
}

QString DocumentationArguments::toString() const {
    const QString page =
        handbook ? QStringLiteral("DecryptedHandbookPage(id: %1)").arg(text(handbook->id)) : QStringLiteral("null");
    return fields("DocumentationArguments",
                  {{"handbookId", text(handbookId)},
                   {"handbook", page},
                   {"canManageDocumentation", text(canManageDocumentation)},
                   {"intent", intent ? documentationPageIntentName(*intent) : QStringLiteral("null")},
                   {"entryId", text(entryId)},
                   {"vaultId", text(vaultId)}});
}

EntryArguments EntryArguments::merge(const std::optional<EntryArguments>& other) const {
    if (!other)
        return *this;
    EntryArguments out = *this;
    if (other->entry)
        out.entry = other->entry;
    if (other->resolvedEntry)
        out.resolvedEntry = other->resolvedEntry;
    if (other->currentVault)
        out.currentVault = other->currentVault;
    if (other->entries)
        out.entries = other->entries;
    if (other->attachmentArguments)
        out.attachmentArguments = other->attachmentArguments;
    return out;
}

QString EntryArguments::toString() const {
    QString list = QStringLiteral("null");
    if (entries) {
        QStringList items;
        for (const auto& e : *entries)
            items << text(e);
        list = u'[' + items.join(QStringLiteral(", ")) + u']';
    }
    const QString resolved =
        resolvedEntry ? QStringLiteral("ResolvedDecryptedEntry(id: %1)").arg(text(resolvedEntry->decrypted().id))
                      : QStringLiteral("null");
    const QString vault =
        currentVault ? QStringLiteral("Vault(id: %1)").arg(text(currentVault->id)) : QStringLiteral("null");
    return fields("EntryArguments", {{"entry", text(entry)},
                                     {"resolvedEntry", resolved},
                                     {"currentVault", vault},
                                     {"entries", list},
                                     {"attachmentArguments",
                                      attachmentArguments ? attachmentArguments->toString() : QStringLiteral("null")}});
}

std::optional<OneTimePassword> OneTimePassword::create(const std::optional<QString>& secretKey,
                                                       const QString& accountName,
                                                       const std::optional<QString>& algorithm, bool eightDigits,
                                                       std::optional<qint64> period, const QString& applicationName) {
    if (!secretKey)
        return std::nullopt;
    return OneTimePassword{*secretKey,
                           accountName,
                           algorithm.value_or(QStringLiteral("SHA1")),
                           eightDigits ? QStringLiteral("8") : QStringLiteral("6"),
                           period.value_or(30),
                           applicationName};
}

} // namespace strovane::biz
