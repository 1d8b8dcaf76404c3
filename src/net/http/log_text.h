#pragma once

#include "net/http/http_types.h"

namespace strovane {

// The text form of an answer's body: the decoded value when there is one, else the bytes as UTF-8.
QString bodyText(const HttpResponse& response);

// A body for a log line: at most a few kilobytes, so a huge answer cannot flood the log.
QString logSafeBody(const HttpResponse& response);

// A URL for a log line: without user info (a password may sit there).
QString logSafeUrl(const QUrl& url);

} // namespace strovane
