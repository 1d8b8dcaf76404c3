#include "services/zorv/zorv_service_notices.h"

#include <QDir>

namespace strovane::zorv {

namespace {
std::shared_ptr<ZorvServiceNotices>& installed() {
    static std::shared_ptr<ZorvServiceNotices> notices = std::make_shared<ZorvServiceNotices>();
    return notices;
}
} // namespace

QCoro::Task<bool> ZorvServiceNotices::showDialog(QString, QString, QString, std::optional<QString>) {
    co_return false;
}

std::optional<QString> ZorvServiceNotices::applicationDirectory() {
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("Strovane"));
    if (!QDir().mkpath(path)) {
        return std::nullopt;
    }
    return path;
}

QCoro::Task<std::optional<QString>> ZorvServiceNotices::chooseSaveFolder(QString, QString) {
    co_return std::nullopt;
}

ZorvServiceNotices& ZorvServiceNotices::current() {
    return *installed();
}

void ZorvServiceNotices::install(std::shared_ptr<ZorvServiceNotices> notices) {
    installed() = notices ? std::move(notices) : std::make_shared<ZorvServiceNotices>();
}

QString safeFileName(const QString& name, const QString& fallback) {
    QString base = name;
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = base.section(QLatin1Char('/'), -1);
    QString out;
    for (const QChar c : base) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F) {
            out.append(c);
        }
    }
    out = out.trimmed();
    while (out.startsWith(QLatin1Char('.'))) {
        out.remove(0, 1);
    }
    return out.isEmpty() ? fallback : out;
}

} // namespace strovane::zorv
