/*
 * Tests the array, the hash maps and the text conversion by their visible results. The array is
 * filled with counted values so that its capacity and contents can be predicted, and the hash maps
 * run the same random steps as a std::map that serves as the model. The text tests convert in both
 * directions and check what happens to malformed input.
 */
#include <functional>
#include <map>
#include <random>

#include "framework/base_array.h"
#include "framework/hash_maps.h"
#include "framework/narrow_to_wide_string.h"
#include "support/testing.h"

namespace oxar {
namespace {

// Adds the values 0 to count - 1 one at a time, so the capacity reflects every growth step on the
// way.
template <class T>
BaseArray<T> Counting(int count) {
    BaseArray<T> array;
    for (int value = 0; value < count; ++value) array.Add(static_cast<T>(value));
    return array;
}

template <class T>
std::vector<T> Contents(const BaseArray<T>& array) {
    return {array.begin(), array.end()};
}

TEST(BaseArray, GrowsByHalfAndShrinksOnlyWithAWideMargin) {
    // When n elements no longer fit, the capacity becomes n + n / 2: the ninth gives 9 + 4 = 13,
    // the fourteenth 14 + 7 = 21. The same rule leads over 33, 51, 78, 118, 178 and 268 to 403,
    // which is why 403 elements fill the array exactly.
    for (const auto& [count, capacity] : {std::pair{0, 8}, {8, 8}, {9, 13}, {14, 21}, {22, 33}, {403, 403}}) {
        EXPECT_EQ(Counting<int64_t>(count).Capacity(), capacity) << count;
    }
    EXPECT_EQ(Counting<int16_t>(33).Capacity(), 49);

    for (const auto& [left, capacity] : {std::pair{300, 403}, {250, 256}, {100, 104}}) {
        auto array = Counting<int64_t>(403);
        // The count comes before the index: this removes 403 - left elements from index `left` on
        // and keeps the front. 300 elements stay in the old block, while 250 and 100 move to
        // smaller ones.
        array.RemoveAt(403 - left, left);
        EXPECT_EQ(array.Capacity(), capacity) << left;
        EXPECT_EQ(Contents(array), Contents(Counting<int64_t>(left)));
    }
}

TEST(BaseArray, BringsOddIndexesIntoRange) {
    auto array = Counting<int>(10);
    const auto copy = array;
    array.RemoveAt(3, 8);
    array.RemoveAt(1, -1);
    // The value comes before the index. Both -1 and 99 append, so 20 and 22 end up last, while 21
    // goes to the front and 23 right behind it.
    array.InsertAt(20, -1);
    array.InsertAt(21, 0);
    array.InsertAt(22, 99);
    array.InsertAtExactFit(23, 1);
    EXPECT_EQ(Contents(array), (std::vector{21, 23, 1, 2, 3, 4, 5, 20, 22}));
    EXPECT_EQ(copy.Count(), 10);

    array.ReleaseAndClear();
    EXPECT_EQ(array.Capacity(), 0);
    array.Add(1);
    EXPECT_EQ(array.Capacity(), 16);
    array.Reset(300);
    EXPECT_TRUE(array.IsEmpty());
    EXPECT_EQ(array.Capacity(), 512);
}

TEST(BaseArray, StaysWithinAForeignBuffer) {
    int buffer[2] = {};
    BaseArray<int> array{std::span<int>(buffer)};
    array.Add(5);
    array.Add(6);
    // The array cannot grow memory it does not own, so a third element throws and the two stored
    // ones stay.
    EXPECT_THROW(array.Add(7), const char*);
    EXPECT_THROW(array.InsertAtExactFit(7, 0), const char*);
    EXPECT_EQ(buffer[1], 6);
}

TEST(BaseArray, DestroysAnElementOnlyAfterItHasLeft) {
    BaseArray<std::shared_ptr<void>> array;
    int32_t count_seen = -1;
    // A shared_ptr runs its deleter even for a null pointer. The deleter reads the count during
    // RemoveAt and must see 1; 2 would mean that the element died while still listed.
    array.Add(std::shared_ptr<void>(nullptr, [&](void*) { count_seen = array.Count(); }));
    array.Add(nullptr);
    array.RemoveAt(1, 0);
    EXPECT_EQ(count_seen, 1);
}

template <class HashMap>
void ExpectToActLikeAStandardMap() {
    HashMap map;
    std::map<uint64_t, int> model;
    std::mt19937 random(1);
    for (int step = 0; step < 5000; ++step) {
        // Two low bytes (a, b) and (a + 1, b - 33) hash alike, so many of these keys collide.
        const uint64_t key = random() % 4 + (random() % 4 * 33 + random() % 30) * 256;
        if (random() % 3 == 0) {
            ASSERT_EQ(map.Remove(key), model.erase(key) == 1);
        } else {
            // Insert answers true when it replaced a value, the opposite of what insert_or_assign
            // reports.
            ASSERT_EQ(map.Insert(key, step), !model.insert_or_assign(key, step).second);
        }
    }
    std::map<uint64_t, int> found;
    map.ForEach([&](uint64_t key, int) { found[key] = *map.Lookup(key); });
    EXPECT_EQ(found, model);
    // `found` would hide a key that was visited twice or miscounted, so the count is compared as
    // well.
    EXPECT_EQ(map.Count(), std::ssize(model));
    map.Clear();
    EXPECT_EQ(map.Lookup(model.begin()->first), nullptr);
}

TEST(HashMaps, ActLikeAStandardMap) {
    ExpectToActLikeAStandardMap<PointerHashMap<uint64_t, int>>();
    ExpectToActLikeAStandardMap<GrowingHashMap<uint64_t, int>>();
}

TEST(HashMaps, TheGrowingOneStepsThroughPrimes) {
    GrowingHashMap<int, int> map;
    // The expected bucket count after each insert: two entries fit into 3 buckets, the third leads
    // to 7 and the fifth to 11.
    for (const int buckets : {3, 3, 7, 7, 11}) {
        map.Insert(map.Count(), 0);
        EXPECT_EQ(map.BucketCount(), buckets);
    }
    EXPECT_EQ((GrowingHashMap<int, int>(100).BucketCount()), 193);
}

TEST(Text, ConvertsAllPlanesAndReplacesWhatIsMalformed) {
    EXPECT_EQ(ToUtf8(u"a\u00E9\u20AC\U0001F5FA"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x97\xBA");
    EXPECT_EQ(ToUtf16("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x97\xBA"), u"a\u00E9\u20AC\U0001F5FA");
    // Built by count, because a literal cannot spell a lone surrogate.
    EXPECT_EQ(ToUtf8(std::u16string(1, 0xD800)), "\xEF\xBF\xBD");
    // Whatever its length, a malformed sequence must give one replacement character, not one per
    // byte.
    for (const char* malformed : {"\x80", "\xC0\xAF", "\xE2\x82", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"}) {
        EXPECT_EQ(ToUtf16(malformed), u"\uFFFD");
    }

    NarrowToWideString holder("map");
    const char16_t* wide = holder.GetWide();
    EXPECT_EQ(std::u16string_view(wide), u"map");
    // The second call returns the same pointer, so the conversion is kept; text that is already
    // wide comes back uncopied.
    EXPECT_EQ(holder.GetWide(), wide);
    const char16_t* const given = u"map";
    EXPECT_EQ(NarrowToWideString(given).GetWide(), given);
}

}  // namespace
}  // namespace oxar
