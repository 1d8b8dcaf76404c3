#include "state/client/user_model.h"

#include "core/helpers/diacritics.h"
#include "core/time/clock.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace strovane {

namespace {

QString sortKey(const std::optional<QString>& name) {
    return removeDiacritics(name.value_or(QString())).toLower();
}

} // namespace

UserModel::UserModel(std::shared_ptr<CloudUserService> userService, std::shared_ptr<UserModelStore> store,
                     QObject* parent)
    : rx::ChangeNotifier(parent), userService_(std::move(userService)), store_(std::move(store)) {}

QCoro::Task<SharedAuthenticatedUser> UserModel::getCurrentUser(std::optional<BusinessApplicationInfo> businessApp,
                                                               bool forceGetUser, std::optional<QString> userId) {
    const bool offline = store_ && store_->isOffline();
    if (!currentUser_ || forceGetUser) {
        if (!pendingCurrentUser_ || forceGetUser) {
            SharedResult<SharedAuthenticatedUser> pending;
            pendingCurrentUser_ = pending;
            SharedAuthenticatedUser user;
            try {
                QCoro::Task<SharedAuthenticatedUser> fetch =
                    userService_->getCurrentUser(userId, forceGetUser, businessApp);
                user = co_await std::move(fetch);
            } catch (...) {
                if (pendingCurrentUser_ == pending)
                    pendingCurrentUser_.reset();
                pending.completeWithError(std::current_exception());
                throw;
            }
            currentUser_ = user;
            if (user && forceGetUser && !offline && store_)
                store_->putUser(*user);
            if (pendingCurrentUser_ == pending)
                pendingCurrentUser_.reset();
            pending.complete(user);
        } else {
            const SharedResult<SharedAuthenticatedUser> pending = *pendingCurrentUser_;
            co_await pending;
        }
    }
    if (currentUser_ && currentUser_->id)
        currentUserId_ = currentUser_->id;
    // Returned as a copy: a returned member would be moved out of.
    SharedAuthenticatedUser current = currentUser_;
    co_return current;
}

void UserModel::setCurrentUser(SharedAuthenticatedUser user) {
    currentUser_ = user;
    userService_->setRememberedCurrentUser(user);
    if (user && store_ && !store_->isOffline())
        store_->putUser(*user);
}

void UserModel::sortByName(QList<SharedUser>& users) {
    // Fold each name once, then sort the keys with their positions.
    std::vector<std::pair<QString, qsizetype>> keys;
    keys.reserve(static_cast<size_t>(users.size()));
    for (qsizetype i = 0; i < users.size(); ++i)
        keys.emplace_back(sortKey(users[i] ? users[i]->name : std::nullopt), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return QStringView(a.first) < QStringView(b.first); });
    QList<SharedUser> sorted;
    sorted.reserve(users.size());
    for (const auto& [key, index] : keys)
        sorted.append(std::move(users[index]));
    users = std::move(sorted);
}

QCoro::Task<QList<SharedUser>> UserModel::getAll(bool forceRefresh, bool isOffline) {
    if ((isOffline || !forceRefresh) && !sortedUsers_.isEmpty()) {
        QList<SharedUser> copy = sortedUsers_;
        co_return copy;
    }
    // Both requests run side by side.
    QCoro::Task<QList<biz::UserHistory>> historiesTask = userService_->getUserHistory();
    QCoro::Task<QList<SharedUser>> usersTask = userService_->getAll();
    QList<biz::UserHistory> histories = co_await std::move(historiesTask);
    const QList<SharedUser> fetched = co_await std::move(usersTask);

    QList<SharedUser> present;
    QHash<QString, std::optional<QString>> gravatars;
    for (const SharedUser& user : fetched) {
        if (!user)
            continue;
        present.append(user);
        if (user->id)
            gravatars.insert(*user->id, user->gravatarUrl);
    }
    for (biz::UserHistory& history : histories) {
        if (history.id && gravatars.contains(*history.id))
            history.gravatarUrl = gravatars.value(*history.id);
    }
    userHistories_ = std::move(histories);
    sortByName(present);
    users_ = present;
    sortedUsers_ = present;
    notifyListeners();
    co_return present;
}

QCoro::Task<QList<SharedUser>> UserModel::getUsers() {
    QCoro::Task<QList<SharedUser>> fetch = userService_->getAll();
    const QList<SharedUser> fetched = co_await std::move(fetch);
    QList<SharedUser> members;
    for (const SharedUser& user : fetched) {
        if (user && user->userType.value_or(-1) == 0)
            members.append(user);
    }
    users_ = members;
    notifyListeners();
    co_return members;
}

GroupModel::GroupModel(std::shared_ptr<CloudGroupService> groupService, QObject* parent)
    : rx::ChangeNotifier(parent), groupService_(std::move(groupService)) {}

bool GroupModel::passesFilter(const std::optional<QString>& name, const QString& filterText,
                              const QString& filterOperator) {
    static const QStringList known = {QStringLiteral("Contains"),        QStringLiteral("StartsWith"),
                                      QStringLiteral("DoesNotContains"), QStringLiteral("EndsWith"),
                                      QStringLiteral("Equals"),          QStringLiteral("NotEqual")};
    if (!known.contains(filterOperator))
        return true;
    if (!name)
        return filterOperator == QLatin1String("NotEqual");
    const QString value = name->toLower().trimmed();
    const QString text = filterText.toLower().trimmed();
    if (filterOperator == QLatin1String("Contains"))
        return value.contains(text);
    if (filterOperator == QLatin1String("StartsWith"))
        return value.startsWith(text);
    if (filterOperator == QLatin1String("DoesNotContains"))
        return !value.contains(text);
    if (filterOperator == QLatin1String("EndsWith"))
        return value.endsWith(text);
    if (filterOperator == QLatin1String("Equals"))
        return value == text;
    return value != text;
}

QCoro::Task<QList<biz::Group>> GroupModel::getAll(bool forceRefresh, bool isOffline) {
    if (isOffline)
        co_return groups_.value_or(QList<biz::Group>());
    if (!forceRefresh && groups_) {
        QList<biz::Group> copy = *groups_;
        co_return copy;
    }
    QCoro::Task<QList<biz::Group>> fetch = groupService_->getAll();
    const QList<biz::Group> fetched = co_await std::move(fetch);
    std::vector<std::pair<QString, biz::Group>> keyed;
    for (const biz::Group& group : fetched) {
        if (passesFilter(group.name, filterText, filterOperator))
            keyed.emplace_back(sortKey(group.name), group);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return QStringView(a.first) < QStringView(b.first); });
    QList<biz::Group> groups;
    groups.reserve(static_cast<qsizetype>(keyed.size()));
    for (auto& [key, group] : keyed)
        groups.append(std::move(group));
    groups_ = groups;
    notifyListeners();
    co_return groups;
}

AppModel::AppModel(Clock* clock, QObject* parent)
    : rx::ChangeNotifier(parent), clock_(clock ? clock : &Clock::system()) {}

QCoro::Task<void> AppModel::setNumberMatchingValue(QString) {
    SharedResult<bool> elapsed;
    const auto timer = clock_->schedule(std::chrono::seconds(1), [elapsed]() mutable { elapsed.complete(true); });
    const SharedResult<bool> waiting = elapsed;
    co_await waiting;
    numberMatchingActive = false;
    notifyListeners();
}

} // namespace strovane
