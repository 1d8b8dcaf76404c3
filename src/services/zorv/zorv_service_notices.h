#pragma once

// What the server services need of the screens above them: transient notices, the program's dialogs, the
// loading overlay, usage telemetry, the working folder and the save dialog. The shell installs the real
// ones; the defaults show nothing, record nothing and decline every dialog, so the services run without a
// window (tests install a recorder).

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace strovane::zorv {

class ZorvServiceNotices {
public:
    virtual ~ZorvServiceNotices() = default;

    // A transient notice in the error colour for `durationMs`.
    virtual void showErrorFlushbar(const QString& /*message*/, int /*durationMs*/) {}
    // The program's dialog; the keys are translated by the dialog. True when the user confirmed.
    virtual QCoro::Task<bool> showDialog(QString titleKey, QString textKey, QString confirmKey,
                                         std::optional<QString> cancelKey);
    virtual void hideLoader() {}
    virtual void showLoader() {}
    // A usage telemetry feature event.
    virtual void writeFeatureEvent(const QString& /*type*/, const std::optional<QString>& /*subtype*/,
                                   const std::optional<QString>& /*subtype2*/) {}
    // The name of the application type the menu bar holds (the events' first subtype).
    virtual QString currentApplicationTypeName() { return QStringLiteral("Zorv"); }
    // The program's working folder ("Strovane" under the temporary folder, created when missing).
    virtual std::optional<QString> applicationDirectory();
    // The folder the user chose in a save dialog for `proposedName`; none when cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseSaveFolder(QString proposedName, QString extension);

    static ZorvServiceNotices& current();
    static void install(std::shared_ptr<ZorvServiceNotices> notices);
};

// `name` reduced to a plain file name: no folders, no "." or "..", no control characters; `fallback` when
// nothing is left.
QString safeFileName(const QString& name, const QString& fallback = QStringLiteral("file"));

} // namespace strovane::zorv
