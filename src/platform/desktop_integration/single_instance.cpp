#include "platform/desktop_integration/single_instance.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace strovane {
namespace {
constexpr int kConnectTimeoutMs = 1000;
constexpr int kReadTimeoutMs = 2000;
constexpr qint64 kMaxMessageBytes = 64 * 1024;
} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketPath() {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty()) {
        // No per-user runtime folder: make a private one under the temporary folder.
        dir = QDir::tempPath() + QStringLiteral("/strovane-%1").arg(::getuid());
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return dir + QStringLiteral("/strovane-main-window");
}

bool SingleInstance::ensureSingle(const QStringList& arguments) {
    {
        QLocalSocket socket;
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(kConnectTimeoutMs)) {
            const QByteArray message =
                QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
            socket.write(message + '\n');
            socket.waitForBytesWritten(kConnectTimeoutMs);
            socket.disconnectFromServer();
            return false;
        }
    }
    // Nobody answers: a socket file left by a crashed instance is stale.
    QLocalServer::removeServer(socketPath_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    server_->listen(socketPath_);
    return true;
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->setReadBufferSize(kMaxMessageBytes);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() >= kMaxMessageBytes)
                    socket->abort();
                return;
            }
            const QJsonDocument doc = QJsonDocument::fromJson(socket->readLine(kMaxMessageBytes).trimmed());
            QStringList arguments;
            for (const QJsonValue& v : doc.array())
                arguments.append(v.toString());
            socket->disconnectFromServer();
            Q_EMIT anotherInstanceStarted(arguments);
        });
    }
}

} // namespace strovane
