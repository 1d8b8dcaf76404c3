#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace strovane {

// One running main window per user. The first process listens on a local socket that only its
// user can reach; a later process hands over its command line there and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `socketPath` defaults to a socket in the user's private runtime folder.
    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultSocketPath();

    // True when no other instance answers; this process then listens for later ones. False when
    // another instance runs: `arguments` were sent to it and this process should exit with code 0.
    bool ensureSingle(const QStringList& arguments);

Q_SIGNALS:
    // A later start handed over its command line; the main window comes to the front.
    void anotherInstanceStarted(const QStringList& arguments);

private:
    void onNewConnection();

    QString socketPath_;
    QLocalServer* server_ = nullptr;
};

} // namespace strovane
