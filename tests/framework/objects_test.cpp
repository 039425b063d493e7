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
        dirty_ = true;
    }

    std::u16string text;
};

struct Cloning : testing::Test {
    Cloning() {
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
    EXPECT_RESULT(S_FALSE, note->IsIdentical(copy, &answer));
    EXPECT_RESULT(S_FALSE, note->IsIdentical(nullptr, &answer));
    EXPECT_OK(note->IsIdentical(note, &answer));
    EXPECT_OK(note->IsEqual(nullptr, &answer));
    EXPECT_FALSE(answer);

    note->Edit(u"south");
    EXPECT_FALSE(EqualObjects(note, copy));
    EXPECT_OK(note->Assign(copy));
    EXPECT_EQ(note->text, u"north");
    EXPECT_OK(note->IsDirty());

    ComPtr<IUnknown> other;
    EXPECT_OK(CloneViaMemoryStream(note->AsUnknown(), other.Put()));
    EXPECT_RESULT(S_FALSE, note->IsDirty());
}

TEST_F(Cloning, ReportsEveryFailure) {
    ComPtr<IClone> copy;
    for (const auto& [text, code] : {std::pair{u"unwritable", STG_E_MEDIUMFULL}, {u"unreadable", E_ACCESSDENIED}}) {
        note->Edit(text);
        EXPECT_RESULT(code, note->Clone(copy.Put()));
        EXPECT_RESULT(code, Make<Note>()->Assign(note));
    }
    EXPECT_RESULT(E_FAIL, note->Assign(MakeUid(kNoteId).As<IClone>()));
    EXPECT_RESULT(E_INVALIDARG, note->Assign(nullptr));
    EXPECT_RESULT(E_INVALIDARG, note->Clone(nullptr));
    EXPECT_RESULT(E_INVALIDARG, note->IsEqual(note, nullptr));
    EXPECT_RESULT(E_INVALIDARG, note->IsIdentical(note, nullptr));
}

TEST(Unknown, ATearOffKeepsItsOwnerAliveAndKnowsNoNameForAClassWithoutOne) {
    const int32_t before = LiveObjectCount;
    auto tear_off = Make<SimpleEnumerator<IEnumLayer>>(std::vector<ILayer*>()).As<IClassID>();
    EXPECT_EQ(LiveObjectCount, before + 1);
    EXPECT_NE(tear_off.As<IClassID>(), tear_off);
    EXPECT_FALSE(Supports<ISupportErrorInfo>(tear_off));
    BString prog_id;
    EXPECT_RESULT(E_FAIL, tear_off->GetProgID(prog_id.Put()));
    tear_off.Reset();
    EXPECT_EQ(LiveObjectCount, before);
}

template <class Exception>
struct Unbuildable final : Unknown {
    explicit Unbuildable(IUnknown*) { throw Exception(); }
};

TEST(ClassFactory, TurnsFailuresIntoCodesAndLeavesNothingBehind) {
    const int32_t before = LiveObjectCount;
    void* object = nullptr;
    EXPECT_RESULT(E_OUTOFMEMORY,
                  Make<ClassFactory<Unbuildable<std::bad_alloc>>>()->CreateInstance(nullptr, IUnknown::kIid, &object));
    EXPECT_RESULT(E_FAIL, Make<ClassFactory<Unbuildable<int>>>()->CreateInstance(nullptr, IUnknown::kIid, &object));
    EXPECT_RESULT(E_NOINTERFACE, Make<ClassFactory<Note>>()->CreateInstance(nullptr, IStream::kIid, &object));
    EXPECT_EQ(LiveObjectCount, before);
}

}  // namespace
}  // namespace oxar
