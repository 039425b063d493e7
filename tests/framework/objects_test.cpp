/*
 * Tests the base classes of the COM objects: cloning through a stream, reference counts and
 * aggregation, tear-offs, enumerators over a snapshot, and class factories. Small classes defined
 * here log or fail on purpose, and the tests read their state back through CountOf and
 * LiveObjectCount. LiveObjectCount is compared with its value at the start of a test, so objects
 * that already exist do not matter.
 */
#include "framework/kx_clone.h"
#include "framework/object_map.h"
#include "framework/simple_enumerator.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/layers.h"
#include "platform/kernos/streams.h"
#include "support/testing.h"

namespace oxar {
namespace {

constexpr CLSID kNoteId = ParseGuid("0B6F0F0E-6F55-4C4B-8D65-3C0E2E6B7A10");

// Two texts trigger failures: "unwritable" fails in Save, while "unreadable" saves well and fails
// in Load. Each half of a copy can thus be broken on its own.
struct Note final : KXClone {
    OXAR_CLASS(Note, kNoteId);
    using KXClone::KXClone;

    HRESULT Load(IStream* stream) override {
        OXAR_RETURN_IF_FAILED(StreamReader(stream).Read(text).Result());
        return text == u"unreadable" ? E_ACCESSDENIED : S_OK;
    }
    HRESULT Save(IStream* stream, BOOL clear_dirty) override {
        if (clear_dirty) dirty_ = false;
        return text == u"unwritable" ? STG_E_MEDIUMFULL : StreamWriter(stream).Write(text).Result();
    }
    HRESULT GetSizeMax(uint64_t*) override { return E_NOTIMPL; }
    void Edit(std::u16string_view new_text) {
        text = new_text;
        // Without this a change of the text would not show in IsDirty.
        dirty_ = true;
    }

    std::u16string text;
};

struct Cloning : testing::Test {
    Cloning() {
        // Copying creates the new object from its class ID, so the class must be registered while
        // a test runs.
        CoRegisterClassObject(kNoteId, Make<ClassFactory<Note>>(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    }
    ~Cloning() override { CoRevokeClassObject(cookie); }

    DWORD cookie = 0;
    ComPtr<Note> note = Make<Note>();
};

TEST_F(Cloning, CopiesAndComparesBySavedBytes) {
    note->Edit(u"north");
    const auto copy = Get(note, &IClone::Clone);
    EXPECT_TRUE(EqualObjects(note, copy));
    VARIANT_BOOL answer = VARIANT_TRUE;
    // "Identical" means the same object, and "no" is answered with S_FALSE. IsEqual compares
    // contents and answers S_OK even for "no", so there the answer itself has to be read.
    EXPECT_RESULT(S_FALSE, note->IsIdentical(copy, &answer));
    EXPECT_RESULT(S_FALSE, note->IsIdentical(nullptr, &answer));
    EXPECT_OK(note->IsIdentical(note, &answer));
    EXPECT_OK(note->IsEqual(nullptr, &answer));
    EXPECT_FALSE(answer);

    note->Edit(u"south");
    EXPECT_FALSE(EqualObjects(note, copy));
    EXPECT_OK(note->Assign(copy));
    EXPECT_EQ(note->text, u"north");
    // S_OK means dirty: taking over another note's text does not make this one clean.
    EXPECT_OK(note->IsDirty());

    ComPtr<IUnknown> other;
    // This way of copying saves with clear_dirty set, so the source counts as saved afterwards,
    // which the next check shows.
    EXPECT_OK(CloneViaMemoryStream(note->AsUnknown(), other.Put()));
    EXPECT_RESULT(S_FALSE, note->IsDirty());
}

TEST_F(Cloning, ReportsEveryFailure) {
    ComPtr<IClone> copy;
    for (const auto& [text, code] : {std::pair{u"unwritable", STG_E_MEDIUMFULL}, {u"unreadable", E_ACCESSDENIED}}) {
        note->Edit(text);
        EXPECT_RESULT(code, note->Clone(copy.Put()));
        // The target is a fresh note, so the code must come from saving `note` or loading its
        // text.
        EXPECT_RESULT(code, Make<Note>()->Assign(note));
    }
    // An object of another class cannot be assigned, even though it can be cloned itself.
    EXPECT_RESULT(E_FAIL, note->Assign(MakeUid(kNoteId).As<IClone>()));
    EXPECT_RESULT(E_INVALIDARG, note->Assign(nullptr));
    EXPECT_RESULT(E_INVALIDARG, note->Clone(nullptr));
    EXPECT_RESULT(E_INVALIDARG, note->IsEqual(note, nullptr));
    EXPECT_RESULT(E_INVALIDARG, note->IsIdentical(note, nullptr));
}

TEST(Unknown, ATearOffKeepsItsOwnerAliveAndKnowsNoNameForAClassWithoutOne) {
    const int32_t before = LiveObjectCount;
    // The enumerator is held by nothing but its tear-off once this line ends. The count rises by
    // one, not two, because tear-offs are not counted as live objects.
    auto tear_off = Make<SimpleEnumerator<IEnumLayer>>(std::vector<ILayer*>()).As<IClassID>();
    EXPECT_EQ(LiveObjectCount, before + 1);
    // A tear-off is made anew for each request, so two requests give different pointers.
    EXPECT_NE(tear_off.As<IClassID>(), tear_off);
    EXPECT_FALSE(Supports<ISupportErrorInfo>(tear_off));
    BString prog_id;
    EXPECT_RESULT(E_FAIL, tear_off->GetProgID(prog_id.Put()));
    tear_off.Reset();
    EXPECT_EQ(LiveObjectCount, before);
}

constexpr CLSID kRecorderId = ParseGuid("0B6F0F0E-6F55-4C4B-8D65-3C0E2E6B7A11");

// Logs the final hook and the destructor. `log_` is a reference, so the string must outlive the
// object.
struct Recorder final : Implements<Unknown, IPersist> {
    OXAR_CLASS(Recorder, kRecorderId);
    Recorder(IUnknown* outer, std::string& log) : Implements(outer), log_(log) {}
    ~Recorder() override { log_ += "destroyed"; }
    void FinalRelease() override { log_ += "final "; }

    std::string& log_;
};

/// A count's present value, from what AddRef and Release answer.
ULONG CountOf(IUnknown* object) {
    // Release answers the count after the decrement, so an object with one holder goes 1, 2, 1 and
    // gives 1.
    object->AddRef();
    return object->Release();
}

TEST(Unknown, CountsLookUpAndEndsWithTheFinalReleaseHook) {
    std::string log;
    // A new object starts with a count of 1. Without an outer object `inner` and `face` share that
    // count, which is why a reference taken through one can be released through the other.
    auto* recorder = new Recorder(nullptr, log);
    IUnknown* const inner = recorder->AsInnerUnknown();
    IPersist* const face = recorder;
    void* found = nullptr;
    ASSERT_OK(face->QueryInterface(IUnknown::kIid, &found));
    EXPECT_EQ(found, inner);
    EXPECT_EQ(face->Release(), 1U);
    // Set to a real pointer first, to show that a failed lookup overwrites it with null.
    found = face;
    EXPECT_RESULT(E_NOINTERFACE, inner->QueryInterface(IStream::kIid, &found));
    EXPECT_EQ(found, nullptr);
    EXPECT_RESULT(E_POINTER, inner->QueryInterface(IUnknown::kIid, nullptr));

    EXPECT_EQ(face->AddRef(), 2U);
    EXPECT_EQ(inner->Release(), 1U);
    EXPECT_EQ(log, "");
    EXPECT_EQ(face->Release(), 0U);
    // The hook runs before the destructor, while the object is still whole.
    EXPECT_EQ(log, "final destroyed");
}

TEST(Unknown, AnAggregatedObjectCountsAndAnswersForItsOuterObject) {
    std::string log;
    const auto outer = Make<CountedObject<IUnknown>>();
    auto* recorder = new Recorder(outer, log);
    // Takes over the first reference, the one that keeps the aggregated object alive.
    const auto inner = ComPtr<IUnknown>::Adopt(recorder->AsInnerUnknown());
    IPersist* const face = recorder;

    // The inner object holds no reference to its outer object; otherwise an outer object that owns
    // its inner one could never end.
    EXPECT_EQ(CountOf(outer), 1U);
    // References through an ordinary interface go to the outer object: its count becomes 2 while
    // the inner count stays 1.
    face->AddRef();
    EXPECT_EQ(CountOf(outer), 2U);
    EXPECT_EQ(CountOf(inner), 1U);
    face->Release();
    EXPECT_TRUE(SameObject(face, outer));
    // A tear-off asks its owner's own lookup, so it leads back to the inner object.
    const auto class_id = inner.As<IClassID>();
    void* found = nullptr;
    ASSERT_OK(class_id->QueryInterface(IUnknown::kIid, &found));
    EXPECT_EQ(found, inner.Get());
    // Gives back the reference that the lookup above put into `found`.
    inner->Release();
    EXPECT_EQ(Get(class_id, &IClassID::GetClassID), kRecorderId);
}

/// No class of the servers claims error information; this one shows what the claim would give.
struct Informative final : Implements<Unknown, IPersist> {
    OXAR_CLASS(Informative, kRecorderId);
    bool SupportsErrorInfo(REFIID) const override { return true; }
};

TEST(Unknown, ErrorInformationIsATearOffForTheClassThatClaimsIt) {
    const int32_t before = LiveObjectCount;
    const auto object = Make<Informative>();
    const auto first = object.As<ISupportErrorInfo>();
    ASSERT_TRUE(first);
    EXPECT_NE(first, object.As<ISupportErrorInfo>());
    // Any interface would do, because the override ignores its argument.
    EXPECT_OK(first->InterfaceSupportsErrorInfo(IStream::kIid));
    EXPECT_EQ(first.As<IUnknown>(), object->AsInnerUnknown());
    std::string log;
    EXPECT_FALSE(Supports<ISupportErrorInfo>(Make<Recorder>(nullptr, log)));
    EXPECT_EQ(LiveObjectCount, before + 1);
}

struct IBell : IUnknown {
    OXAR_INTERFACE_ID("0B6F0F0E-6F55-4C4B-8D65-3C0E2E6B7A12");
};

// The order of declaration is the binary layout: IUnknown fills slots 0 to 2, so Next is 3 and
// Reset is 4.
struct IEnumBell : IUnknown {
    OXAR_INTERFACE_ID("0B6F0F0E-6F55-4C4B-8D65-3C0E2E6B7A13");

    virtual HRESULT Next(IBell** bell) = 0;  // 3
    virtual HRESULT Reset() = 0;             // 4
};

TEST(SimpleEnumerator, WalksASnapshotAndHoldsItsItemsAndOwner) {
    std::vector<ComPtr<IBell>> bells = {Make<CountedObject<IBell>>(), Make<CountedObject<IBell>>()};
    // Keeps the bells alive and comparable after `bells` is emptied.
    const std::vector<ComPtr<IBell>> original = bells;
    const auto owner = Make<CountedObject<IUnknown>>();
    ComPtr<IEnumBell> walk;
    ASSERT_OK(EnumerateSnapshot(bells, walk.Put(), owner));
    // One reference is the test's and one the walk's; the bells show the same 2 once their first
    // vector is cleared.
    EXPECT_EQ(CountOf(owner), 2U);
    bells.clear();
    EXPECT_EQ(CountOf(original[0]), 2U);

    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(NextItem(walk), original[0]);
        EXPECT_EQ(NextItem(walk), original[1]);
        // Starts as a borrowed pointer, so the end of the walk must overwrite it with null without
        // releasing it.
        IBell* past_end = original[0];
        EXPECT_RESULT(S_FALSE, walk->Next(&past_end));
        EXPECT_EQ(past_end, nullptr);
        EXPECT_RESULT(S_FALSE, walk->Next(&past_end));
        EXPECT_OK(walk->Reset());
    }
    EXPECT_RESULT(E_POINTER, walk->Next(nullptr));
    EXPECT_FALSE(Supports<IEnumLayer>(walk));

    walk.Reset();
    EXPECT_EQ(CountOf(owner), 1U);
    EXPECT_EQ(CountOf(original[0]), 1U);
    // An empty list still yields a walk, whose first item is already the end, and the owner may be
    // left out.
    ASSERT_OK(EnumerateSnapshot(bells, walk.Put()));
    EXPECT_EQ(NextItem(walk), nullptr);
}

template <class Exception>
struct Unbuildable final : Unknown {
    // Throws after the base class has been built, so the factory must also see that the live count
    // drops back.
    explicit Unbuildable(IUnknown*) { throw Exception(); }
};

TEST(ClassFactory, TurnsFailuresIntoCodesAndLeavesNothingBehind) {
    const int32_t before = LiveObjectCount;
    void* object = nullptr;
    EXPECT_RESULT(E_OUTOFMEMORY,
                  Make<ClassFactory<Unbuildable<std::bad_alloc>>>()->CreateInstance(nullptr, IUnknown::kIid, &object));
    EXPECT_RESULT(E_FAIL, Make<ClassFactory<Unbuildable<int>>>()->CreateInstance(nullptr, IUnknown::kIid, &object));
    // Here the object is built, but it lacks the interface and has to be destroyed again.
    EXPECT_RESULT(E_NOINTERFACE, Make<ClassFactory<Note>>()->CreateInstance(nullptr, IStream::kIid, &object));
    EXPECT_EQ(LiveObjectCount, before);
}

}  // namespace
}  // namespace oxar
