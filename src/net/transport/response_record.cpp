#include "net/transport/response_record.h"

#include "net/http/log_text.h"

namespace strovane {

QString ResponseRecord::body() const {
    const QString contentType = headers.value(QStringLiteral("content-type")).toLower();
    if (contentType.contains(QLatin1String("charset=iso-8859-1")) ||
        contentType.contains(QLatin1String("charset=latin1"))) {
        return QString::fromLatin1(bodyBytes);
    }
    return QString::fromUtf8(bodyBytes);
}

ResponseRecord ResponseRecord::fromResponse(const HttpResponse& response) {
    ResponseRecord r;
    r.statusCode = response.statusCode.value_or(200);
    r.headers = response.headers;
    r.reasonPhrase = response.reasonPhrase;
    if (response.request) {
        r.requestUrl = response.request->url;
    }
    if (response.request && response.request->responseType == ResponseType::bytes) {
        r.bodyBytes = response.body;
    } else if (response.data.isUndefined() || response.data.isNull()) {
        r.bodyBytes = response.data.isNull() ? QByteArray() : response.body;
    } else {
        r.bodyBytes = bodyText(response).toUtf8();
    }
    return r;
}

} // namespace strovane
