#pragma once

// Fetching every custom image of a server, page after page, over a page-fetch function the
// server services supply.

#include "model/zorv/generated/zorv_custom_image.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace strovane::zorv {

// One page as the server answered it; none when no reply came.
struct CustomImagePageReply {
    std::optional<int> status;
    QByteArray body;
};
// Asks for one page (pageNumber = the page, pageSize = 50, sortOrder = 1).
using CustomImagePageFetch = std::function<QCoro::Task<std::optional<CustomImagePageReply>>(int page)>;

constexpr int kCustomImagePageSize = 50;
constexpr int kCustomImageSortOrder = 1;

struct ZorvPagedResult {
    QList<ZorvCustomImage> items;
    std::optional<qint64> totalPage;
    std::optional<qint64> currentPage;

    // A page reply's body: page numbers must be integers or null; `data` that is not a list counts
    // as empty; each element must be an object read as a custom image. Throws cm::ReadError.
    static ZorvPagedResult fromReplyBody(const QJsonObject& body);
};

// An image worth caching: both its id and its data were given.
struct CachedCustomImage {
    QString dataSourceId;
    QString id;
    QString name;
    QByteArray bytes;
};

// Fetches page 1, then the next page while the reply's current page is below its page count. The
// count is taken from the first reply and an empty page ends the loop too, so a server that keeps
// answering with a low page number cannot keep it going. A missing reply, another status than 200 or
// a body that does not decode ends the loop with the images read so far; a malformed page fails the
// whole fetch.
QCoro::Task<QList<CachedCustomImage>> fetchAllCustomImages(QString dataSourceId, CustomImagePageFetch fetch);

} // namespace strovane::zorv
