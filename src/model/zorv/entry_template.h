#pragma once

// One entry template of a vault, as the server lists them for the entry-type chooser. Read by a
// reader of its own: the type may come as a number or as text, and only an integer as it was
// sent counts (26.0 does not), so the reader decides on the value's text, not on a decoded number.

#include "model/connection/generated/enums/connection_type.h"
#include "model/zorv/zorv_json.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace strovane::zorv {

struct ZorvEntryTemplateModel {
    QString id;
    QString name;
    cm::ConnectionType connectionType = cm::ConnectionType::RDPConfigured;
    std::optional<QString> subType;
    std::optional<QString> repository;
    qint64 dataEntryType = 0;
    qint64 credentialType = 0;
    std::optional<QString> webBrowserUrlMain;

    // Throws cm::ReadError on a text field that is not text or a count that is not an integer; an
    // unusable type never fails (RDPConfigured without an integer, Undefined outside the list).
    static ZorvEntryTemplateModel fromJson(QByteArrayView utf8);
    static ZorvEntryTemplateModel readFrom(cm::JsonReader& r, int depth);

    // The credential or data-entry kind named by its position, else the sub-type ("Default" when
    // empty) for those two types; the sub-type as it is for every other type.
    std::optional<QString> effectiveSubType() const;
};

} // namespace strovane::zorv
