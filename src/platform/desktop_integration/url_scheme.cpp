#include "platform/desktop_integration/url_scheme.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace strovane {

namespace {

// The program path as one argument of an Exec line: quoted, with the characters the desktop
// entry format reserves inside quotes escaped, then escaped once more as a string value.
QString execArgument(const QString& path) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

} // namespace

QString urlSchemeDesktopEntry(const QString& scheme, const QString& executable) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quorlen Password Manager\n"
                          "Exec=%1 %u\n"
                          "NoDisplay=true\n"
                          "Terminal=false\n"
                          "MimeType=x-scheme-handler/%2;\n")
        .arg(execArgument(executable), scheme);
}

QString registerUrlScheme(const QString& scheme, const QString& executable, const QString& registrar) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QString name = scheme + QStringLiteral("-url-handler.desktop");
    const QString path = folder + QLatin1Char('/') + name;
    const QByteArray entry = urlSchemeDesktopEntry(scheme, executable).toUtf8();

    QFile existing(path);
    const bool current = existing.open(QIODevice::ReadOnly) && existing.readAll() == entry;
    existing.close();
    if (!current) {
        QSaveFile out(path);
        if (!QDir().mkpath(folder) || !out.open(QIODevice::WriteOnly) || out.write(entry) != entry.size() ||
            !out.commit())
            return {};
    }
    const QString program = QStandardPaths::findExecutable(registrar);
    if (!program.isEmpty())
        QProcess::startDetached(program,
                                {QStringLiteral("default"), name, QStringLiteral("x-scheme-handler/") + scheme});
    return path;
}

} // namespace strovane
