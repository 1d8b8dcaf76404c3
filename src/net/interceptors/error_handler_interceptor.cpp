#include "net/interceptors/error_handler_interceptor.h"

#include "core/log/log_helper.h"
#include "net/guards/vandry_guards.h"
#include "net/http/log_text.h"

namespace strovane {

QCoro::Task<InterceptorOutcome> ErrorHandlerInterceptor::onResponse(HttpResponse& response) {
    if (response.request) {
        applyStatusRules(response, *response.request);
    }
    co_return InterceptorOutcome::next();
}

QCoro::Task<InterceptorOutcome> ErrorHandlerInterceptor::onError(TransportFailure& failure) {
    if (failure.response && failure.request) {
        applyStatusRules(*failure.response, *failure.request);
    }
    co_return InterceptorOutcome::next();
}

void ErrorHandlerInterceptor::applyStatusRules(const HttpResponse& response, const HttpRequest& request) {
    const int status = response.statusCode.value_or(0);
    const bool preLogin = request.url.path().contains(QLatin1String("pre-login"));
    if (status >= 200 && status <= 299) {
        if (cloudApplicationId_) {
            if (QString::fromLatin1(request.method).toUpper() != QLatin1String("GET") && !preLogin) {
                VandryStaleKeyGuard::markValid(*cloudApplicationId_);
            }
            if (!preLogin) {
                VandryPromptLoginGuard::markSignedIn(*cloudApplicationId_);
            }
        }
        return;
    }
    switch (status) {
    case 409:
        if (cloudApplicationId_ && bodyText(response).contains(QLatin1String("Key Hash"))) {
            VandryStaleKeyGuard::onInvalidVandryHash(*cloudApplicationId_);
        }
        return;
    case 403:
        applyForbidRules(response, request);
        return;
    case 412:
    case 500:
        LogHelper::writeInLog(QStringLiteral("Error ") + QString::number(status) + QStringLiteral(": ") +
                              logSafeBody(response) + QStringLiteral(" - URL: ") + logSafeUrl(request.url));
        return;
    default:
        return;
    }
}

void ErrorHandlerInterceptor::applyForbidRules(const HttpResponse& response, const HttpRequest& request) {
    std::optional<int> code;
    const bool bodyIsInteger = response.data.isDouble() && response.data.toDouble() == response.data.toInt();
    if (bodyIsInteger) {
        code = response.data.toInt();
    } else {
        bool ok = false;
        const int parsed = bodyText(response).trimmed().toInt(&ok);
        if (ok) {
            code = parsed;
        }
    }
    if (!code) {
        return;
    }
    if (cloudApplicationId_ && (*code == 28 || *code == 2)) {
        if (request.url.path().contains(QLatin1String("pre-login"))) {
            VandryPromptLoginGuard::markPending(*cloudApplicationId_);
        } else {
            VandryPromptLoginGuard::onSignInRequired(*cloudApplicationId_, *code);
        }
    }
    if (bodyIsInteger && *code == 36) {
        LogHelper::writeInLog(QStringLiteral("Invalid hash, please reconnect. From: ") + logSafeUrl(request.url));
        if (cloudApplicationId_) {
            VandryStaleKeyGuard::onInvalidVandryHash(*cloudApplicationId_);
        }
    }
}

QCoro::Task<InterceptorOutcome> QuorlenAccountErrorInterceptor::onError(TransportFailure& failure) {
    if (failure.status() == 401 && storageKey_.startsWith(QLatin1String("quorlen_account."))) {
        LogHelper::writeInLog(
            QStringLiteral("QuorlenAccountErrorInterceptor - 401 error after refresh failed for application ") +
            storageKey_ + QStringLiteral(". Re-authentication required."));
        co_return InterceptorOutcome::reject(TransportFailure(
            failure.request, FailureKind::badResponse, QuorlenAccountReauthRequiredException(), failure.response));
    }
    co_return InterceptorOutcome::next();
}

} // namespace strovane
