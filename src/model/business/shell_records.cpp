#include "model/business/shell_records.h"

namespace strovane::biz {

namespace {

template <class T> bool sameState(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b) {
    if (!a || !b)
        return !a && !b;
    return a == b || a->equals(*b);
}

QString orNull(const std::optional<QString>& v) {
    return v ? *v : QStringLiteral("null");
}

QString orNull(const std::optional<bool>& v) {
    return v ? (*v ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null");
}

template <class T> QString stateText(const std::shared_ptr<const T>& s) {
    return s ? s->toString() : QStringLiteral("null");
}

} // namespace

QString tabTypeText(TabType type) {
    switch (type) {
    case TabType::VaultView:
        return QStringLiteral("TabType.VaultView");
    case TabType::Attachment:
        return QStringLiteral("TabType.Attachment");
    case TabType::Session:
        return QStringLiteral("TabType.Session");
    }
    return QString();
}

bool operator==(const SpaceTab& a, const SpaceTab& b) {
    return a.id == b.id && a.type == b.type && a.tabData == b.tabData && a.index == b.index &&
           sameState(a.attachmentEditor, b.attachmentEditor) && sameState(a.sessionEditor, b.sessionEditor);
}

QString SpaceTab::toString() const {
    const QString item = tabData ? QStringLiteral("TabBarItem(%1)").arg(tabData->title) : QStringLiteral("null");
    return QStringLiteral("SpaceTab(id: ") + id + QStringLiteral(", type: ") + tabTypeText(type) +
           QStringLiteral(", tabData: ") + item + QStringLiteral(", index: ") + QString::number(index) +
           QStringLiteral(", closable: ") + orNull(closable) + QStringLiteral(", attachmentEditor: ") +
           stateText(attachmentEditor) + QStringLiteral(", sessionEditor: ") + stateText(sessionEditor) +
           QLatin1Char(')');
}

size_t qHash(const SpaceTab& tab, size_t seed) {
    size_t h =
        qHashMulti(seed, QStringLiteral("SpaceTab"), tab.id, int(tab.type), quintptr(tab.tabData.get()), tab.index, 0);
    h = qHashMulti(h, tab.attachmentEditor ? tab.attachmentEditor->hash() : 0,
                   tab.sessionEditor ? tab.sessionEditor->hash() : 0);
    return h;
}

QString ZorvFlowData::toString() const {
    return QStringLiteral("ZorvFlowData(serverUrl: ") + orNull(serverUrl) + QStringLiteral(", enteredUrl: ") +
           orNull(enteredUrl) + QStringLiteral(", useWindowsAuthentication: ") + orNull(useWindowsAuthentication) +
           QLatin1Char(')');
}

size_t qHash(const ZorvFlowData& data, size_t seed) {
    auto text = [](const std::optional<QString>& v) {
        return v ? qHash(*v) + 1 : size_t(0);
    };
    const int windows = data.useWindowsAuthentication ? (*data.useWindowsAuthentication ? 2 : 1) : 0;
    return qHashMulti(seed, QStringLiteral("ZorvFlowData"), text(data.serverUrl), text(data.enteredUrl), windows);
}

} // namespace strovane::biz
