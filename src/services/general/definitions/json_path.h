#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace strovane {

// A small JSONPath query (RFC 9535) with the root, member-name, wildcard and index selectors:
// "$.A.B[*].C", "$.Credentials.PasswordList[2].SafeOTPKey", "$['A'][0]", "$.A.*".
class JsonPath {
public:
    // Absent for a text that is no such query.
    static std::optional<JsonPath> parse(const QString& text);

    const QString& text() const { return text_; }
    // Every node the query selects, in document order.
    QList<QJsonValue> select(const QJsonValue& root) const;
    // The first selected node, or absent.
    std::optional<QJsonValue> first(const QJsonValue& root) const;

private:
    struct Wildcard {};
    using Selector = std::variant<QString, qint64, Wildcard>;
    QString text_;
    QList<Selector> selectors_;
};

} // namespace strovane
