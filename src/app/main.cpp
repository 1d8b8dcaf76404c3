#include "app/startup.h"

#include <QApplication>

int main(int argc, char** argv) {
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
