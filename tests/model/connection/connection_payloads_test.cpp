#include "model/connection/enum_meta.h"
#include "model/connection/read_error.h"

#include "model/connection/generated/pam_check_in_action_info.h"
#include "model/connection/generated/pam_password_reset_info.h"

#include <gtest/gtest.h>

namespace strovane::cm {
namespace {

template <class R> ReadError readFails(const QByteArray& json) {
    try {
        R::fromJson(QByteArrayView(json));
    } catch (const ReadError& e) {
        return e;
    }
    ADD_FAILURE() << "read succeeded: " << json.toStdString();
    return ReadError(ReadError::Kind::Type, {});
}

// ---- lists of enumeration codes ----------------------------------------------------------------

TEST(ConnectionPayloadsTest, CodeListsDecodeEachElementAndKeepNulls) {
    const PamPasswordResetInfo r =
        PamPasswordResetInfo::fromJson(QByteArrayView(R"({"DaysOfWeek":[1,null,5.0],"DayOfWeek":6})"));
    const QList<std::optional<DayOfWeek>> days{DayOfWeek::Monday, std::nullopt, DayOfWeek::Friday};
    EXPECT_EQ(r.daysOfWeek(), days);
    EXPECT_EQ(r.dayOfWeek(), DayOfWeek::Saturday);
    EXPECT_TRUE(r.toJsonText().startsWith(R"({"DayOfWeek":6,"DaysOfWeek":[1,null,5],)"));

    struct Case {
        QByteArray json;
        std::optional<qsizetype> size; // nullopt: the list itself is null
    };
    const Case cases[] = {
        {R"({"Actions":[]})", 0},
        {R"({"Actions":null})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"actions":[2,null]})", 2},
    };
    for (const Case& c : cases) {
        const auto actions = PamCheckInActionInfo::fromJson(QByteArrayView(c.json)).actions();
        ASSERT_EQ(actions.has_value(), c.size.has_value()) << c.json.toStdString();
        if (c.size) {
            EXPECT_EQ(actions->size(), *c.size) << c.json.toStdString();
        }
    }

    // A check-in action info that says not to serialise its actions still writes them.
    const PamCheckInActionInfo a =
        PamCheckInActionInfo::fromJson(QByteArrayView(R"({"Actions":[2],"ShouldSerializeActions":false})"));
    EXPECT_EQ(a.toJsonText(), R"({"Actions":[2],"Mode":null,"ShouldSerializeActions":false,"IsEmpty":null})");

    PamCheckInActionInfo built;
    built.setActions(QList<std::optional<PamCheckInAction>>{PamCheckInAction::None, std::nullopt});
    EXPECT_TRUE(built.toJsonText().startsWith(R"({"Actions":[1,null],)"));
}

TEST(ConnectionPayloadsTest, OneUnknownCodeFailsTheWholeList) {
    struct Case {
        QByteArray json;
        ReadError::Kind kind;
        QString message; // empty: not compared
        QString key;
    };
    const Case cases[] = {
        {R"({"DaysOfWeek":[1,7]})", ReadError::Kind::Argument,
         "`7` is not one of the supported values: 0, 1, 2, 3, 4, 5, 6", "DaysOfWeek[1]"},
        {R"({"DaysOfWeek":[null,"1"]})", ReadError::Kind::Argument,
         "`1` is not one of the supported values: 0, 1, 2, 3, 4, 5, 6", "DaysOfWeek[1]"},
        {R"({"DaysOfWeek":[true]})", ReadError::Kind::Argument,
         "`true` is not one of the supported values: 0, 1, 2, 3, 4, 5, 6", "DaysOfWeek[0]"},
        {R"({"DaysOfWeek":[1.5]})", ReadError::Kind::Argument, "", "DaysOfWeek[0]"},
        {R"({"DayOfWeek":7})", ReadError::Kind::Argument, "`7` is not one of the supported values: 0, 1, 2, 3, 4, 5, 6",
         "DayOfWeek"},
        {R"({"DaysOfWeek":3})", ReadError::Kind::Type, "", "DaysOfWeek"},
        {R"({"DaysOfWeek":{"0":1}})", ReadError::Kind::Type, "", "DaysOfWeek"},
    };
    for (const Case& c : cases) {
        const ReadError e = readFails<PamPasswordResetInfo>(c.json);
        EXPECT_EQ(e.kind(), c.kind) << c.json.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(e.message(), c.message) << c.json.toStdString();
        }
        EXPECT_EQ(e.key(), c.key) << c.json.toStdString();
    }
    EXPECT_EQ(readFails<PamCheckInActionInfo>(R"({"Actions":[0,3]})").message(),
              "`3` is not one of the supported values: 0, 1, 2");
}

} // namespace
} // namespace strovane::cm
