#include "core/helpers/iterable.h"

#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace strovane {
namespace {

struct Source {
    QString id;
    std::optional<QString> url;
    bool operator==(const Source&) const = default;
};

TEST(IterableTest, DistinctByKeepsTheFirstOfEachKeyInOrder) {
    const std::vector<Source> sources{{"a", "https://x"},  {"b", "https://y"},  {"c", "https://x"},
                                      {"d", std::nullopt}, {"e", std::nullopt}, {"f", "https://y"}};
    EXPECT_EQ(distinctBy(sources, [](const Source& s) { return s.url; }),
              (QList<Source>{{"a", "https://x"}, {"b", "https://y"}, {"d", std::nullopt}}));
    EXPECT_EQ(distinctBy(sources, [](const Source& s) { return s.id; }).size(), 6);
    EXPECT_TRUE(distinctBy(std::vector<Source>{}, [](const Source& s) { return s.id; }).isEmpty());
    // Keys compare with ==, not by identity: equal texts built apart are one key.
    const QList<QString> words{QStringLiteral("Case"), QStringLiteral("case"), QStringLiteral("CASE")};
    EXPECT_EQ(distinctBy(words, [](const QString& w) { return w.toLower(); }), QList<QString>{"Case"});
}

} // namespace
} // namespace strovane
