#include "platform/native_keys/tessik_handles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace strovane {
namespace {

// A fake key library: counts calls and answers as each test sets.
struct Fake {
    int pemDestroyed = 0;
    int reprCalls = 0;
    int resultsDestroyed = 0;
    bool destroyedBeforeThrow = false;
    TessikResultRecord* nextRecord = nullptr;
    std::string text;
};
Fake fake;

void fakePemDestroy(void*) {
    ++fake.pemDestroyed;
}
void fakeDestroyResult(TessikResultRecord* record) {
    ++fake.resultsDestroyed;
    delete record;
}
TessikResultRecord* fakeRepr(const void*, DiplomatWriteableRecord* w) {
    ++fake.reprCalls;
    if (fake.nextRecord == nullptr) {
        return nullptr;
    }
    // Write the way the library does: ask for room, then copy.
    const size_t needed = w->len + fake.text.size();
    if (needed > w->cap && w->grow(w, needed) == 0) {
        return new TessikResultRecord{nullptr, 0};
    }
    std::memcpy(w->buf + w->len, fake.text.data(), fake.text.size());
    w->len = needed;
    w->flush(w);
    return fake.nextRecord;
}

class TessikBindingTest : public ::testing::Test {
protected:
    TessikBindingTest() {
        fake = Fake{};
        api.pemDestroy = fakePemDestroy;
        api.pemToRepr = fakeRepr;
        api.destroyResultVoid = fakeDestroyResult;
        TessikLibrary::setApiForTesting(&api);
    }
    ~TessikBindingTest() override { TessikLibrary::setApiForTesting(nullptr); }
    TessikApi api;
};

TEST(SliceAllocTest, EmptyStringIsOneZeroByte) {
    SliceAlloc empty = SliceAlloc::fromString(QString());
    ASSERT_NE(empty.ptr(), nullptr);
    EXPECT_EQ(empty.len(), 0u);
    EXPECT_EQ(empty.ptr()[0], 0);
    SliceAlloc text = SliceAlloc::fromString(QStringLiteral("é"));
    EXPECT_EQ(text.len(), 2u);
    EXPECT_EQ(std::string(text.ptr(), text.len()), "\xc3\xa9");
}

TEST(DiplomatWriteableTest, GrowKeepsWrittenBytes) {
    DiplomatWriteableHandle writeable;
    DiplomatWriteableRecord* w = writeable.record();
    EXPECT_EQ(w->cap, 256u);
    std::memcpy(w->buf, "abc", 3);
    w->len = 3;
    EXPECT_EQ(w->grow(w, 100), 1);
    EXPECT_EQ(w->cap, 256u); // no larger than cap: nothing changes
    EXPECT_EQ(w->grow(w, 1000), 1);
    EXPECT_EQ(w->cap, 1000u);
    EXPECT_EQ(writeable.readString(), QStringLiteral("abc"));
    writeable.dispose();
    writeable.dispose();
    try {
        writeable.readString();
        FAIL();
    } catch (const TessikStateError& error) {
        EXPECT_STREQ(error.what(), "Writeable freed");
    }
}

TEST_F(TessikBindingTest, LongTextComesBackWhole) {
    fake.text.assign(1000, 'x');
    fake.text.append("end");
    fake.nextRecord = new TessikResultRecord{nullptr, 1};
    PemHandle pem(reinterpret_cast<void*>(0x1));
    EXPECT_EQ(pem.toPemString().size(), 1003);
    EXPECT_EQ(fake.resultsDestroyed, 1);
}

TEST_F(TessikBindingTest, NullRecordAndFailedFlag) {
    PemHandle pem(reinterpret_cast<void*>(0x1));
    try {
        pem.toPemString();
        FAIL();
    } catch (const TessikException& error) {
        EXPECT_STREQ(error.what(), "Null result");
    }
    fake.nextRecord = new TessikResultRecord{nullptr, 0};
    try {
        pem.toPemString();
        FAIL();
    } catch (const TessikException& error) {
        EXPECT_STREQ(error.what(), "pem to_repr failed");
        EXPECT_EQ(fake.resultsDestroyed, 1); // destroyed before the failure was raised
    }
}

TEST_F(TessikBindingTest, DisposeReleasesOnceAndBlocksUse) {
    {
        PemHandle pem(reinterpret_cast<void*>(0x1));
        pem.dispose();
        pem.dispose();
        EXPECT_EQ(fake.pemDestroyed, 1);
        try {
            pem.toPemString();
            FAIL();
        } catch (const TessikStateError& error) {
            EXPECT_STREQ(error.what(), "freed");
        }
        EXPECT_EQ(fake.reprCalls, 0);
    }
    EXPECT_EQ(fake.pemDestroyed, 1); // the finalizer of a disposed handle does nothing
    { PemHandle dropped(reinterpret_cast<void*>(0x2)); }
    EXPECT_EQ(fake.pemDestroyed, 2); // an undisposed handle is released by its finalizer
}

TEST(TessikLibraryTest, MissingLibraryFailsTheFirstOperation) {
    TessikLibrary::setLibraryNameForTesting(QStringLiteral("NoSuchKeyLibrary-x64"));
    EXPECT_THROW(TessikLibrary::api(), TessikException);
    TessikLibrary::setLibraryNameForTesting(QString());
    EXPECT_NE(TessikLibrary::api().pemParse, nullptr);
}

} // namespace
} // namespace strovane
