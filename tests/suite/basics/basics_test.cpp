/*
 * Exercises four small building blocks through their COM interfaces: a set of objects, a property
 * set, a byte stream and a cancel tracker. Each test creates its objects by class id and reaches
 * further abilities by asking for another interface. The tracker test also uses the message queue
 * of its thread and empties it of its own message.
 */
#include "oxar/suite/basics.h"

#include "oxar/suite/cancel.h"
#include "platform/os/windows.h"
#include "support/files.h"
#include "support/testing.h"

namespace oxar {
namespace {

TEST(ObjectSet, KnowsObjectsByIdentityAndLetsThemLeaveDuringAWalk) {
    const auto set = Create<ISet>(CLSID_ObjectSet);
    // The three identifiers have the same value, so the set can tell them apart only as objects.
    const std::vector objects{MakeUid(ISet::kIid), MakeUid(ISet::kIid), MakeUid(ISet::kIid)};
    for (const auto& object : objects) EXPECT_OK(set->Add(object));
    EXPECT_RESULT(S_FALSE, set->Add(objects[0].As<IRawIdentifier>()));

    for (const auto& object : objects) {
        // Removing the item just returned must not make the walk skip the next one.
        EXPECT_TRUE(SameObject(NextItem(set), object));
        EXPECT_OK(set->Remove(object));
    }
    EXPECT_EQ(Get(set, &ISet::GetCount), 0);
}

TEST(PropertySet, AClonesSharesObjectsAndAStreamHoldsNoPassword) {
    const auto properties = Create<IPropertySet>(CLSID_PropertySet);
    const auto shared = MakeUid(ISet::kIid);
    properties->SetProperty(BString(u"Map"), Variant(shared));
    properties->SetProperty(BString(u"Password"), Variant(u"secret"));
    EXPECT_TRUE(SameObject(Get(CloneOf(properties), &IPropertySet::GetProperty, BString(u"MAP")).punkVal, shared));

    const auto loaded = Create<IPropertySet>(CLSID_PropertySet);
    ASSERT_OK(loaded.As<IClone>()->Assign(properties.As<IClone>()));
    // The name of the password arrives, so the count is 2, but its value does not.
    EXPECT_EQ(Get(loaded, &IPropertySet::GetCount), 2);
    EXPECT_FALSE(Get(loaded, &IPropertySet::GetProperty, BString(u"Password")).HasValue());
}

TEST(MemoryBlobStream, CarriesBytesThroughAFileIntoAnArray) {
    const test::TempFolder folder;
    const auto stream = Create<IMemoryBlobStream>(CLSID_MemoryBlobStream);
    stream->Write("tile", 4, nullptr);
    ASSERT_OK(stream->SaveToFile((folder / "a").u16string().c_str()));

    const auto other = Create<IMemoryBlobStream>(CLSID_MemoryBlobStream);
    EXPECT_TRUE(FAILED(other->LoadFromFile((folder / "b").u16string().c_str())));
    ASSERT_OK(other->LoadFromFile((folder / "a").u16string().c_str()));
    const Variant bytes = Get(other.As<IBlobVariant>(), &IBlobVariant::ExportBytes);
    // The array pointer is valid for this variant type only, so a mismatch ends the test.
    ASSERT_EQ(bytes.vt, VT_ARRAY | VT_UI1);
    EXPECT_EQ(std::string_view(static_cast<char*>(bytes.parray->pvData), bytes.parray->rgsabound[0].cElements), "tile");
}

TEST(DisplayCancelTracker, StopsAtTheEscapeKeyUnlessToldNotTo) {
    const auto tracker = Create<IQuickDrawTracker>(CLSID_DisplayCancelTracker);
    tracker->SetQuickDrawInterval(0);
    // A message without a window goes to the queue of the calling thread.
    PostMessageW(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
    tracker->SetStopsOnKey(VARIANT_FALSE);
    EXPECT_FALSE(IsCancelled(tracker));
    tracker->SetStopsOnKey(VARIANT_TRUE);
    EXPECT_TRUE(IsCancelled(tracker));

    MSG message{};
    // The tracker has looked at the key without taking it from the queue; taking it here keeps it
    // from later tests.
    EXPECT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
}  // namespace oxar
