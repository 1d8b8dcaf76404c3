#include "model/zorv/custom_images.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace strovane::zorv {

namespace {

// An integer or null; any other value fails the page.
std::optional<qint64> pageNumber(const QJsonObject& body, const char* key) {
    const QJsonValue v = body.value(QLatin1String(key));
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    const QVariant n = v.toVariant();
    if (n.typeId() != QMetaType::LongLong && n.typeId() != QMetaType::Int)
        throw ReadError(
            ReadError::Kind::Type,
            QStringLiteral("type '%1' is not a subtype of type 'int?'").arg(QString::fromLatin1(n.typeName())),
            QString::fromLatin1(key));
    return n.toLongLong();
}

} // namespace

ZorvPagedResult ZorvPagedResult::fromReplyBody(const QJsonObject& body) {
    ZorvPagedResult page;
    page.currentPage = pageNumber(body, "currentPage");
    pageNumber(body, "pageSize");
    pageNumber(body, "totalCount");
    page.totalPage = pageNumber(body, "totalPage");
    const QJsonValue data = body.value(QLatin1String("data"));
    if (!data.isArray())
        return page;
    for (const QJsonValue& e : data.toArray()) {
        if (!e.isObject())
            throw ReadError(ReadError::Kind::Type, QStringLiteral("a custom image must be an object"),
                            QStringLiteral("data"));
        page.items.append(ZorvCustomImage::fromJson(e.toObject()));
    }
    return page;
}

QCoro::Task<QList<CachedCustomImage>> fetchAllCustomImages(QString dataSourceId, CustomImagePageFetch fetch) {
    QList<CachedCustomImage> kept;
    std::optional<qint64> pageLimit;
    for (int page = 1;; ++page) {
        QCoro::Task<std::optional<CustomImagePageReply>> request = fetch(page);
        std::optional<CustomImagePageReply> reply = co_await std::move(request);
        if (!reply || reply->status != 200)
            break;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(reply->body, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            break;
        const ZorvPagedResult result = ZorvPagedResult::fromReplyBody(doc.object());
        for (const ZorvCustomImage& image : result.items) {
            if (image.id.isEmpty() || image.data.isEmpty())
                continue;
            kept.append({dataSourceId, image.id, image.name, QByteArray::fromBase64(image.data.toLatin1())});
        }
        const qint64 current = result.currentPage.value_or(1);
        const qint64 total = result.totalPage.value_or(1);
        if (!pageLimit)
            pageLimit = total;
        if (current >= total || result.items.isEmpty() || page >= *pageLimit)
            break;
    }
    co_return kept;
}

} // namespace strovane::zorv
