#include "services/general/definitions/json_path.h"

#include <QJsonArray>
#include <QJsonObject>

namespace strovane {

namespace {

bool isNameFirst(QChar c) {
    return c.isLetter() || c == u'_' || c.unicode() >= 0x80;
}
bool isNameChar(QChar c) {
    return isNameFirst(c) || c.isDigit();
}

} // namespace

std::optional<JsonPath> JsonPath::parse(const QString& text) {
    JsonPath path;
    path.text_ = text;
    const qsizetype n = text.size();
    if (n == 0 || text[0] != u'$')
        return std::nullopt;
    qsizetype i = 1;
    while (i < n) {
        if (text[i] == u'.') {
            ++i;
            if (i < n && text[i] == u'*') {
                path.selectors_.append(Wildcard{});
                ++i;
                continue;
            }
            const qsizetype start = i;
            if (i >= n || !isNameFirst(text[i]))
                return std::nullopt;
            while (i < n && isNameChar(text[i]))
                ++i;
            path.selectors_.append(text.mid(start, i - start));
        } else if (text[i] == u'[') {
            ++i;
            if (i < n && text[i] == u'*') {
                path.selectors_.append(Wildcard{});
                ++i;
            } else if (i < n && (text[i] == u'\'' || text[i] == u'"')) {
                const QChar quote = text[i++];
                QString name;
                while (i < n && text[i] != quote) {
                    if (text[i] == u'\\' && i + 1 < n)
                        ++i;
                    name.append(text[i++]);
                }
                if (i >= n)
                    return std::nullopt;
                ++i;
                path.selectors_.append(name);
            } else {
                const qsizetype start = i;
                if (i < n && text[i] == u'-')
                    ++i;
                while (i < n && text[i].isDigit())
                    ++i;
                bool ok = false;
                const qint64 index = text.mid(start, i - start).toLongLong(&ok);
                if (!ok)
                    return std::nullopt;
                path.selectors_.append(index);
            }
            if (i >= n || text[i] != u']')
                return std::nullopt;
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return path;
}

QList<QJsonValue> JsonPath::select(const QJsonValue& root) const {
    QList<QJsonValue> nodes{root};
    for (const Selector& s : selectors_) {
        QList<QJsonValue> next;
        for (const QJsonValue& node : nodes) {
            if (const QString* name = std::get_if<QString>(&s)) {
                if (node.isObject()) {
                    const QJsonObject o = node.toObject();
                    const auto it = o.constFind(*name);
                    if (it != o.constEnd())
                        next.append(it.value());
                }
            } else if (const qint64* index = std::get_if<qint64>(&s)) {
                if (node.isArray()) {
                    const QJsonArray a = node.toArray();
                    const qint64 at = *index < 0 ? a.size() + *index : *index;
                    if (at >= 0 && at < a.size())
                        next.append(a.at(at));
                }
            } else if (node.isArray()) {
                for (const QJsonValue& v : node.toArray())
                    next.append(v);
            } else if (node.isObject()) {
                // An object's members in its own order (Qt keeps them sorted by name).
                for (const QJsonValue& v : node.toObject())
                    next.append(v);
            }
        }
        nodes = std::move(next);
        if (nodes.isEmpty())
            break;
    }
    return nodes;
}

std::optional<QJsonValue> JsonPath::first(const QJsonValue& root) const {
    const QList<QJsonValue> nodes = select(root);
    if (nodes.isEmpty())
        return std::nullopt;
    return nodes.first();
}

} // namespace strovane
