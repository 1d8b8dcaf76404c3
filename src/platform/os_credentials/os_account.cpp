#include "platform/os_credentials/os_account.h"

#include "platform/native_crypto/native_buffer.h"

#include <QHostInfo>

#include <security/pam_appl.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace strovane {

namespace {

// Answers PAM's password prompts with the password; other prompts get no answer.
int converse(int count, const struct pam_message** messages, struct pam_response** responses, void* data) {
    const char* password = static_cast<const char*>(data);
    auto* replies = static_cast<pam_response*>(std::calloc(size_t(count), sizeof(pam_response)));
    if (replies == nullptr) {
        return PAM_BUF_ERR;
    }
    for (int i = 0; i < count; ++i) {
        if (messages[i]->msg_style == PAM_PROMPT_ECHO_OFF) {
            replies[i].resp = strdup(password);
        }
    }
    *responses = replies;
    return PAM_SUCCESS;
}

} // namespace

std::optional<QString> PamOsAccount::currentUserName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || result == nullptr) {
        return std::nullopt;
    }
    return QString::fromLocal8Bit(result->pw_name);
}

DomainInfo PamOsAccount::domainInfo() {
    QString computer = QHostInfo::localHostName();
    if (computer.isEmpty()) {
        computer = qEnvironmentVariable("COMPUTERNAME", QStringLiteral("UNKNOWN"));
    }
    return DomainInfo{computer, computer, false};
}

bool PamOsAccount::logon(const QString& user, const QString&, const QString& password) {
    if (user.isEmpty()) {
        return false;
    }
    const QByteArray userBytes = user.toLocal8Bit();
    NativeBuffer secret{password.toUtf8() + QByteArray(1, '\0')};
    const pam_conv conversation{converse, secret.data()};
    pam_handle_t* handle = nullptr;
    if (pam_start(serviceName, userBytes.constData(), &conversation, &handle) != PAM_SUCCESS) {
        return false;
    }
    const int rc = pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    pam_end(handle, rc);
    return rc == PAM_SUCCESS;
}

} // namespace strovane
