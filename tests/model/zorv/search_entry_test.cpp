#include "model/connection/generated/connection_meta_information.h"
#include "model/connection/generated/connection_otp.h"
#include "model/zorv/search_entry.h"

#include <gtest/gtest.h>

namespace strovane::zorv {
namespace {

ZorvSearchDecryptedEntry entryOf(const char* json) {
    return ZorvSearchDecryptedEntry::fromSearchResult(SearchResultConnection::fromJson(QByteArrayView(json)));
}

TEST(ServerSearchEntryTest, RowBecomesAnEntryWithItsStateAndKeywords) {
    const auto e = entryOf(R"({"id":"e1","name":"Web","connectionType":1,"urls":["https://a.test","https://b.test"],
        "tags":["one","two words"],"otpInfo":{"QRCodeApplicationName":"app"},"hasOTP":true,"canCopyOTP":false,
        "states":[{"state":0,"userID":"u1","creationUsername":"ann","creationDate":"2026-01-02T03:04:05Z",
                   "expirationDate":"not a date","comment":"c","machineName":"pc"},
                  {"state":1,"userID":"u2","creationDate":"bad"},
                  {"state":0,"userID":"u3"}]})");
    EXPECT_EQ(e.id, "e1");
    EXPECT_EQ(e.metadata->name, "Web");
    EXPECT_EQ(e.connection->webBrowserUrl(), "https://a.test");
    EXPECT_EQ(e.connection->metaInformation()->keywords(), R"(one "two words")");
    EXPECT_EQ(e.connection->otp()->qrCodeApplicationName(), "app");
    EXPECT_EQ(e.hasOtp, true);
    EXPECT_EQ(e.canCopyOtp, false);
    EXPECT_FALSE(e.canViewOtp);
    EXPECT_FALSE(e.isPamAccount);
    EXPECT_EQ(e.sealState, cm::SealState::None);

    ASSERT_TRUE(e.resolvedState);
    const biz::EntryState& s = *e.resolvedState;
    EXPECT_EQ(s.isCheckedOut, true);
    EXPECT_EQ(s.isLockedForEdit, true);
    EXPECT_EQ(s.checkoutAudit->createdBy, "u3"); // the last check-out's audit stays
    EXPECT_EQ(s.lockedAudit->createdBy, "u2");
    EXPECT_FALSE(s.lockedAudit->createdDate); // unreadable dates give none
    ASSERT_EQ(s.activeCheckouts->size(), 2);
    EXPECT_EQ(s.activeCheckouts->at(0).checkedOutAt->toIsoString(), "2026-01-02T03:04:05.000Z");
    EXPECT_FALSE(s.activeCheckouts->at(0).expirationDate);
    EXPECT_EQ(s.activeCheckouts->at(0).machineName, "pc");

    const auto plain = entryOf(R"({"id":"e2","states":[{"state":2,"userID":"u"}],"isPamAccount":true,"sealState":1})");
    EXPECT_FALSE(plain.resolvedState);
    EXPECT_FALSE(plain.connection->metaInformation());
    EXPECT_TRUE(plain.isPamAccount);
    EXPECT_NE(plain.sealState, cm::SealState::None);
}

} // namespace
} // namespace strovane::zorv
