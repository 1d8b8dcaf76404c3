#include "services/general/pdf/recovery_key_file_names.h"

#include "core/i18n/translate.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace strovane {

QString RecoveryKeyFileNames::vandryUrlForFileName(const std::optional<QString>& organisationUrl) {
    static const QRegularExpression scheme(QStringLiteral("^https?://"), QRegularExpression::CaseInsensitiveOption);
    QString text = organisationUrl.value_or(QString()).trimmed();
    text.remove(scheme);
    return text.replace(u'/', u'-');
}

std::optional<QString> RecoveryKeyFileNames::sanitizeForFileName(const QString& text) {
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1F]"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString out = text;
    out.replace(forbidden, QStringLiteral(" "));
    out.replace(spaces, QStringLiteral(" "));
    out = out.trimmed();
    if (out.isEmpty())
        return std::nullopt;
    if (out.size() > 60)
        out = out.left(60).trimmed();
    return out;
}

QString RecoveryKeyFileNames::recoveryKeyFileName(const std::optional<QString>& organisationUrl) {
    const QString title =
        Translate(QStringLiteral("QuorlenCloud")) + u' ' + Translate(QStringLiteral("lblRecoveryKey"));
    const std::optional<QString> suffix =
        organisationUrl ? sanitizeForFileName(vandryUrlForFileName(organisationUrl)) : std::nullopt;
    if (suffix)
        return title + u' ' + *suffix + QStringLiteral(".pdf");
    return title + QStringLiteral(".pdf");
}

QCoro::Task<QString> RecoveryKeyFileNames::uniqueFileNameIn(std::optional<QString> folder, QString fileName) {
    if (!folder || folder->isEmpty())
        co_return fileName;
    const QDir dir(*folder);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString ext = dot > 0 ? fileName.mid(dot) : QString();
    if (!QFileInfo(dir.filePath(fileName)).isFile())
        co_return fileName;
    for (int n = 1; n <= 99; ++n) {
        const QString candidate = base + u'(' + QString::number(n) + u')' + ext;
        if (!QFileInfo(dir.filePath(candidate)).isFile())
            co_return candidate;
    }
    co_return fileName;
}

QString RecoveryKeyFileNames::keyTitle(const QString& expiryOrVersion, bool isSetup) {
    QString qualifier;
    if (isSetup) {
        TranslateOptions lower;
        lower.toLowerCase = true;
        qualifier = (Translate(QStringLiteral("lblExpiresOn"), lower) + u' ' + expiryOrVersion).trimmed();
    } else {
        qualifier = Translate(QStringLiteral("lblVersionX"), QStringList{expiryOrVersion}).toLower();
    }
    return Translate(QStringLiteral("lblRecoveryKey")) + QStringLiteral(" (") + qualifier + u')';
}

} // namespace strovane
