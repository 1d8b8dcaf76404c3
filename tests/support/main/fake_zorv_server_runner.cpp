// Serves the demo fixtures of the fake Zorv server on a loopback port until stopped, approving every
// device code at once, so the program can be pointed at it by hand. Not installed, not run by CI.
//
//   fake_zorv_server_runner [fixture folder]   (default: tests/data/zorv_server of the source tree)

#include "support/fake_zorv_server.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString fixtures = args.size() > 1 ? args.at(1) : QStringLiteral(STROVANE_ZORV_FIXTURES);
    strovane::test::FakeZorvServer server(fixtures);
    server.setAutoApprove(true);
    QTextStream(stdout) << "Fake Zorv server at " << server.baseUrl() << " (fixtures: " << fixtures
                        << "); every device code is approved. Ctrl+C stops it.\n"
                        << Qt::flush;
    return app.exec();
}
