#include "store/objectstore/schema_check.h"

#include "store/objectstore/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace strovane::obstore {

namespace {

// Uids use all 63 bits; JSON numbers would round them, so they travel as text.
QJsonArray idUid(const IdUid& v) {
    return QJsonArray{qint64(v.id), QString::number(v.uid)};
}

IdUid readIdUid(const QJsonValue& v) {
    const QJsonArray a = v.toArray();
    return IdUid{quint32(a.at(0).toInteger()), a.at(1).toString().toULongLong()};
}

[[noreturn]] void mismatch(const QString& message) {
    throw SchemaMismatchException(message);
}

void checkLast(const char* what, const IdUid& incoming, const IdUid& stored) {
    if (incoming.id < stored.id)
        mismatch(QStringLiteral("Incoming model's last %1 ID %2 is lower than the stored last %1 ID %3")
                     .arg(QLatin1String(what))
                     .arg(incoming.id)
                     .arg(stored.id));
    if (incoming.id == stored.id && incoming.uid != stored.uid)
        mismatch(QStringLiteral("Incoming last %1 ID %2 does not match existing UID")
                     .arg(QLatin1String(what))
                     .arg(incoming.id));
}

} // namespace

QByteArray serialiseModel(const ModelInfo& model) {
    QJsonArray entities;
    for (const auto& e : *model.entities) {
        QJsonArray props;
        for (const auto& p : e.properties) {
            QJsonObject o{{"id", idUid(p.id)}, {"type", int(p.type)}, {"flags", qint64(p.flags)}};
            if (p.index)
                o.insert("index", idUid(*p.index));
            props.append(o);
        }
        QJsonArray rels;
        for (const auto& r : e.relations)
            rels.append(QJsonObject{{"id", idUid(r.id)}, {"target", idUid(r.target)}});
        entities.append(QJsonObject{{"id", idUid(e.id)},
                                    {"name", e.name},
                                    {"lastProperty", idUid(e.lastProperty)},
                                    {"properties", props},
                                    {"relations", rels}});
    }
    const QJsonObject root{{"entities", entities},
                           {"lastEntity", idUid(model.lastEntity)},
                           {"lastIndex", idUid(model.lastIndex)},
                           {"lastRelation", idUid(model.lastRelation)}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QByteArray checkAndMergeModel(const ModelInfo& incoming, const std::optional<QByteArray>& stored) {
    const QByteArray serialised = serialiseModel(incoming);
    if (!stored)
        return serialised;
    const QJsonObject root = QJsonDocument::fromJson(*stored).object();
    if (root.isEmpty())
        throw StoreException(QStringLiteral("The stored model of this store is unreadable"));

    checkLast("entity", incoming.lastEntity, readIdUid(root.value("lastEntity")));
    checkLast("index", incoming.lastIndex, readIdUid(root.value("lastIndex")));
    checkLast("relation", incoming.lastRelation, readIdUid(root.value("lastRelation")));

    std::map<quint32, QJsonObject> storedEntities;
    std::map<quint64, quint32> storedEntityByUid;
    for (const auto& v : root.value("entities").toArray()) {
        const QJsonObject o = v.toObject();
        const IdUid id = readIdUid(o.value("id"));
        storedEntities[id.id] = o;
        storedEntityByUid[id.uid] = id.id;
    }
    for (const auto& e : *incoming.entities) {
        auto byUid = storedEntityByUid.find(e.id.uid);
        if (byUid != storedEntityByUid.end() && byUid->second != e.id.id)
            mismatch(QStringLiteral("Incoming entity ID %1 (%2) does not match existing UID of entity ID %3")
                         .arg(e.id.id)
                         .arg(e.name)
                         .arg(byUid->second));
        auto it = storedEntities.find(e.id.id);
        if (it == storedEntities.end())
            continue;
        const QJsonObject& s = it->second;
        const IdUid storedId = readIdUid(s.value("id"));
        if (storedId.uid != e.id.uid)
            mismatch(QStringLiteral("Incoming entity ID %1 (%2) does not match existing UID").arg(e.id.id).arg(e.name));
        const IdUid storedLast = readIdUid(s.value("lastProperty"));
        if (e.lastProperty.id < storedLast.id)
            mismatch(QStringLiteral("Incoming entity %1 has a last property ID %2 lower than the stored %3")
                         .arg(e.name)
                         .arg(e.lastProperty.id)
                         .arg(storedLast.id));
        std::map<quint32, QJsonObject> storedProps;
        for (const auto& pv : s.value("properties").toArray()) {
            const QJsonObject po = pv.toObject();
            storedProps[readIdUid(po.value("id")).id] = po;
        }
        for (const auto& p : e.properties) {
            auto pit = storedProps.find(p.id.id);
            if (pit == storedProps.end())
                continue;
            const IdUid sp = readIdUid(pit->second.value("id"));
            if (sp.uid != p.id.uid || pit->second.value("type").toInt() != int(p.type))
                mismatch(QStringLiteral("Incoming property ID %1 (%2.%3) does not match existing UID or type")
                             .arg(p.id.id)
                             .arg(e.name, p.name));
            if (p.index && pit->second.contains("index")) {
                const IdUid si = readIdUid(pit->second.value("index"));
                if (si.id == p.index->id && si.uid != p.index->uid)
                    mismatch(QStringLiteral("Incoming index ID %1 does not match existing UID").arg(p.index->id));
            }
        }
        std::map<quint32, IdUid> storedRels;
        for (const auto& rv : s.value("relations").toArray()) {
            const IdUid r = readIdUid(rv.toObject().value("id"));
            storedRels[r.id] = r;
        }
        for (const auto& r : e.relations) {
            auto rit = storedRels.find(r.id.id);
            if (rit != storedRels.end() && rit->second.uid != r.id.uid)
                mismatch(QStringLiteral("Incoming relation ID %1 does not match existing UID").arg(r.id.id));
        }
    }
    return serialised;
}

} // namespace strovane::obstore
