#pragma once

// The names under which the recovery-key document of a cloud organisation is offered and saved.

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace strovane {

class RecoveryKeyFileNames {
public:
    RecoveryKeyFileNames() = delete;

    // "<QuorlenCloud> <Recovery key> <organisation address>.pdf", the address made safe for a file name.
    static QString recoveryKeyFileName(const std::optional<QString>& organisationUrl);
    // The address without its scheme, "/" turned into "-".
    static QString vandryUrlForFileName(const std::optional<QString>& organisationUrl);
    // Characters no file system takes become spaces, runs of spaces one; at most 60 characters; nothing when empty.
    static std::optional<QString> sanitizeForFileName(const QString& text);
    // "key.pdf", else "key(1).pdf" up to "key(99).pdf"; the name unchanged when all are taken or without a folder.
    static QCoro::Task<QString> uniqueFileNameIn(std::optional<QString> folder, QString fileName);
    // The key's heading: "Recovery key (expires on <date>)" when set up, else "Recovery key (version <n>)".
    static QString keyTitle(const QString& expiryOrVersion, bool isSetup);
};

} // namespace strovane
