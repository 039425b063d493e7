#include <new>
#include <string>

#include "oxar/com/properties.h"
#include "support/testing.h"

namespace oxar {
namespace {

// A value whose copy runs out of memory, as a long text or a large table may.
struct Unaffordable {
    int value = 0;
    Unaffordable() = default;
    explicit Unaffordable(int v) : value(v) {}
    Unaffordable(const Unaffordable&) = default;
    Unaffordable& operator=(const Unaffordable& other) {
        if (other.value < 0) throw std::bad_alloc();
        value = other.value;
        return *this;
    }
};

TEST(Properties, ASetterThatCannotAllocateAnswersOutOfMemoryAndKeepsTheOldValue) {
    Unaffordable member(7);
    EXPECT_EQ(Store(member, Unaffordable(9)), S_OK);
    EXPECT_EQ(member.value, 9);
    EXPECT_EQ(Store(member, Unaffordable(-1)), E_OUTOFMEMORY);
    EXPECT_EQ(member.value, 9);

    std::u16string text = u"old";
    const BString given(u"new");
    EXPECT_EQ(Store(text, given.Get()), S_OK);
    EXPECT_EQ(text, u"new");
    const BSTR none = nullptr;
    EXPECT_EQ(Store(text, none), S_OK);
    EXPECT_TRUE(text.empty());
}

}  // namespace
}  // namespace oxar
