#include "app/startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Without TZ the C library re-reads the zone file on every local-time conversion, which makes
    // reading thousands of cached dates slow; pointing TZ at the system zone keeps the same zone.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorlen"));
    QApplication::setApplicationName(QStringLiteral("Quorlen Password Manager"));
    QApplication::setApplicationVersion(QStringLiteral(STROVANE_VERSION));

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    strovane::Startup startup(arguments);
    if (!startup.run())
        return 0;
    return QApplication::exec();
}
