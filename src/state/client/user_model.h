#pragma once

#include "core/async/shared_result.h"
#include "core/rx/change_notifier.h"
#include "model/business/generated/authenticated_user.h"
#include "model/business/generated/group.h"
#include "model/business/generated/password_template.h"
#include "model/business/generated/user.h"
#include "model/business/generated/user_history.h"
#include "net/net_services.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace strovane {

class Clock;

using SharedUser = std::shared_ptr<biz::User>;
using SharedAuthenticatedUser = std::shared_ptr<biz::AuthenticatedUser>;

// The cloud user service's calls that the user model makes.
class CloudUserService {
public:
    virtual ~CloudUserService() = default;
    // The current cloud user; the service remembers it.
    virtual QCoro::Task<SharedAuthenticatedUser> getCurrentUser(std::optional<QString> userId, bool forceGetUser,
                                                                std::optional<BusinessApplicationInfo> businessApp) = 0;
    // The organisation's users; an element may be missing.
    virtual QCoro::Task<QList<SharedUser>> getAll() = 0;
    virtual QCoro::Task<QList<biz::UserHistory>> getUserHistory() = 0;
    // Replaces the remembered current user.
    virtual void setRememberedCurrentUser(SharedAuthenticatedUser user) = 0;
};

class CloudGroupService {
public:
    virtual ~CloudGroupService() = default;
    virtual QCoro::Task<QList<biz::Group>> getAll() = 0;
};

// The local store and offline state the user model consults.
class UserModelStore {
public:
    virtual ~UserModelStore() = default;
    virtual bool isOffline() const = 0;
    virtual void putUser(const biz::AuthenticatedUser& user) = 0;
};

// The signed-in cloud user and the users of the organisation. UI thread only.
class UserModel : public rx::ChangeNotifier {
    Q_OBJECT

public:
    UserModel(std::shared_ptr<CloudUserService> userService, std::shared_ptr<UserModelStore> store,
              QObject* parent = nullptr);

    // The current user, fetched when none is held or when forced; concurrent callers share one fetch unless one of
    // them forces a new one.
    QCoro::Task<SharedAuthenticatedUser> getCurrentUser(std::optional<BusinessApplicationInfo> businessApp = {},
                                                        bool forceGetUser = false, std::optional<QString> userId = {});
    void setCurrentUser(SharedAuthenticatedUser user);
    SharedAuthenticatedUser currentUser() const { return currentUser_; }
    const std::optional<QString>& currentUserId() const { return currentUserId_; }

    // A copy of the users sorted by name; fetched with the user histories when nothing is held or when forced.
    QCoro::Task<QList<SharedUser>> getAll(bool forceRefresh = false, bool isOffline = false);
    // The users whose type is 0.
    QCoro::Task<QList<SharedUser>> getUsers();

    const QList<biz::UserHistory>& userHistories() const { return userHistories_; }
    const QList<SharedUser>& users() const { return users_; }
    const QList<SharedUser>& sortedUsers() const { return sortedUsers_; }

    // Sorts by name lower-cased and without diacritics, by code units; a missing name sorts as "". Each name is folded
    // once.
    static void sortByName(QList<SharedUser>& users);

private:
    std::shared_ptr<CloudUserService> userService_;
    std::shared_ptr<UserModelStore> store_;
    QList<biz::UserHistory> userHistories_;
    QList<SharedUser> users_;
    QList<SharedUser> sortedUsers_;
    SharedAuthenticatedUser currentUser_;
    std::optional<SharedResult<SharedAuthenticatedUser>> pendingCurrentUser_;
    std::optional<QString> currentUserId_;
};

// The organisation's user groups.
class GroupModel : public rx::ChangeNotifier {
    Q_OBJECT

public:
    explicit GroupModel(std::shared_ptr<CloudGroupService> groupService, QObject* parent = nullptr);

    QCoro::Task<QList<biz::Group>> getAll(bool forceRefresh = false, bool isOffline = false);
    const std::optional<QList<biz::Group>>& groups() const { return groups_; }

    // Whether a group passes the filter (operators "Contains", "StartsWith", "DoesNotContains", "EndsWith", "Equals",
    // "NotEqual"; any other lets every group pass).
    static bool passesFilter(const std::optional<QString>& name, const QString& filterText,
                             const QString& filterOperator);

    QString filterText;
    QString filterOperator = QStringLiteral("Contains");

private:
    std::shared_ptr<CloudGroupService> groupService_;
    std::optional<QList<biz::Group>> groups_;
};

class PasswordTemplateModel : public rx::ChangeNotifier {
    Q_OBJECT

public:
    using rx::ChangeNotifier::ChangeNotifier;
    QList<biz::PasswordTemplate> passwordTemplates;
};

// The push sign-in approval flag.
class AppModel : public rx::ChangeNotifier {
    Q_OBJECT

public:
    explicit AppModel(Clock* clock = nullptr, QObject* parent = nullptr);
    bool numberMatchingActive = false;
    // Waits one second, then clears the flag and notifies.
    QCoro::Task<void> setNumberMatchingValue(QString value);

private:
    Clock* clock_;
};

class ReportsModel : public rx::ChangeNotifier {
    Q_OBJECT

public:
    using rx::ChangeNotifier::ChangeNotifier;
};

} // namespace strovane
