#pragma once

#include "net/http/http_types.h"

namespace strovane {

// The plain result of every REST call of the server and cloud transports.
struct ResponseRecord {
    int statusCode = 200;
    QByteArray bodyBytes;
    // Lower-case names; several values joined with ", ".
    QMap<QString, QString> headers;
    // The URL of the request, when known (for log lines).
    QUrl requestUrl;
    QString reasonPhrase;

    // The body as text: the charset of the Content-Type when it names Latin-1, else UTF-8.
    QString body() const;

    static ResponseRecord fromResponse(const HttpResponse& response);
    static ResponseRecord synthetic(int statusCode) {
        ResponseRecord r;
        r.statusCode = statusCode;
        return r;
    }
};

} // namespace strovane
