#include "model/zorv/search_entry.h"

#include "model/connection/generated/connection_meta_information.h"
#include "model/connection/generated/connection_otp.h"
#include "model/connection/generated/otp_info.h"

namespace strovane::zorv {

namespace {

std::optional<cm::DateTime> lenientDate(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    return cm::DateTime::tryParse(*text);
}

std::shared_ptr<biz::EntryState> stateOf(const SearchResultConnection& row) {
    if (!row.states)
        return nullptr;
    std::optional<biz::Audit> checkoutAudit;
    std::optional<biz::Audit> lockedAudit;
    QList<biz::CheckoutRecord> checkouts;
    for (const auto& s : *row.states) {
        if (!s)
            continue;
        biz::Audit audit;
        audit.createdBy = s->userID;
        audit.modifiedBy = s->userID;
        audit.createdByUsername = s->creationUsername;
        audit.modifiedByUsername = s->creationUsername;
        audit.createdDate = lenientDate(s->creationDate);
        if (s->state == ConnectionStateType::CheckOut) {
            biz::CheckoutRecord c;
            c.userId = s->userID;
            c.checkedOutAt = audit.createdDate;
            c.expirationDate = lenientDate(s->expirationDate);
            c.comment = s->comment;
            c.machineName = s->machineName;
            checkouts.append(std::move(c));
            checkoutAudit = audit;
        } else if (s->state == ConnectionStateType::LockEdit) {
            lockedAudit = audit;
        }
    }
    if (!checkoutAudit && !lockedAudit)
        return nullptr;
    auto state = std::make_shared<biz::EntryState>();
    state->entryId = row.id;
    if (checkoutAudit)
        state->checkoutAudit.emplace(*checkoutAudit);
    if (lockedAudit)
        state->lockedAudit.emplace(*lockedAudit);
    state->isCheckedOut = checkoutAudit.has_value();
    state->isLockedForEdit = lockedAudit.has_value();
    state->activeCheckouts = std::move(checkouts);
    return state;
}

std::optional<QString> keywordsOf(const std::optional<QList<QString>>& tags) {
    if (!tags || tags->isEmpty())
        return std::nullopt;
    QStringList words;
    for (const QString& t : *tags)
        words.append(t.contains(QLatin1Char(' ')) ? QLatin1Char('"') + t + QLatin1Char('"') : t);
    return words.join(QLatin1Char(' '));
}

} // namespace

ZorvSearchDecryptedEntry ZorvSearchDecryptedEntry::fromSearchResult(const SearchResultConnection& row) {
    ZorvSearchDecryptedEntry e;
    e.id = row.id;
    biz::EntryMetaData metadata;
    metadata.name = row.name;
    if (row.connectionType)
        metadata.type = static_cast<qint64>(*row.connectionType);
    e.metadata.emplace(std::move(metadata));

    cm::Connection c;
    c.setCustomImageID(row.customImageId);
    c.setImageName(row.imageName);
    c.setIconCacheDomain(row.iconCacheDomain);
    c.setWebBrowserUrl(row.urls && !row.urls->isEmpty() ? std::optional<QString>(row.urls->first()) : std::nullopt);
    c.setConnectionType(row.connectionType);
    c.setConnectionSubType(row.connectionSubType);
    cm::ConnectionOTP otp;
    otp.setQrCodeApplicationName(row.otpInfo ? row.otpInfo->qrCodeApplicationName() : std::nullopt);
    c.setOtp(otp);
    if (const std::optional<QString> keywords = keywordsOf(row.tags)) {
        cm::ConnectionMetaInformation meta;
        meta.setKeywords(keywords);
        c.setMetaInformation(meta);
    }
    e.connection = std::move(c);
    e.resolvedState = stateOf(row);

    e.userName = row.userName;
    e.userNameFormatted = row.userNameFormatted;
    e.credentialUserName = row.credentialUserName;
    e.hasPassword = row.hasPassword;
    e.hasOtp = row.hasOTP;
    e.canViewPassword = row.canViewPassword;
    e.canCopyPassword = row.canCopyPassword;
    e.canViewOtp = row.canViewOTP;
    e.canCopyOtp = row.canCopyOTP;
    e.isPamAccount = row.isPamAccount.value_or(false);
    e.sealState = row.sealState.value_or(cm::SealState::None);
    return e;
}

} // namespace strovane::zorv
