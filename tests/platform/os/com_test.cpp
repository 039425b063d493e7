/*
 * Checks the COM runtime functions for strings, variants, arrays, identifiers, class registration,
 * error information and fonts. The fixture enters a single-threaded apartment before each test and
 * leaves it afterwards. Factory answers CreateInstance with itself, so object identity and its
 * reference count show what the registration and the arrays hold and when they let go.
 */
#include <thread>

#include "oxar/com/errors.h"
#include "oxar/com/ole.h"
#include "platform/os/handles.h"
#include "support/testing.h"

namespace oxar {
namespace {

constexpr CLSID kClass = ParseGuid("0123ABCD-4567-89EF-0A1B-2C3D4E5F6071");

class Com : public testing::Test {
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { CoUninitialize(); }
};

/// Makes itself, which shows who was asked.
class Factory final : public CountedObject<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown*, REFIID iid, void** object) override { return QueryInterface(iid, object); }
    HRESULT LockServer(BOOL) override { return S_OK; }

    // Release undoes the AddRef and returns what remains, so the count is read without changing
    // it.
    ULONG References() {
        AddRef();
        return Release();
    }
};

TEST_F(Com, TextsKeepTheirLengthAndEmbeddedZeros) {
    const BString text(std::u16string_view(u"a\0b", 3));
    EXPECT_EQ(SysStringLen(text), 3U);
    EXPECT_EQ(text.Get()[3], 0);
    // A BSTR keeps its length in bytes, without the terminator, just before the text: three units
    // of two bytes make 6.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(text.Get())[-1], 6U);
    EXPECT_EQ(View(Variant(Variant(text)).bstrVal), text.View());
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
}

TEST_F(Com, VariantsConvert) {
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. True is -1, with all bits
    // set.
    const std::pair<Variant, int32_t> integers[] = {
        {Variant(2.5), 2}, {Variant(3.5), 4}, {Variant(-2.6), -3}, {Variant(u" 42"), 42}, {Variant(true), -1}};
    for (const auto& [value, expected] : integers) EXPECT_EQ(value.ToInt32(), expected);

    // 0.1 + 0.2 is 0.30000000000000004 as a double, so the text must be rounded to fewer digits.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so integers must not pass through
    // one.
    const std::pair<Variant, std::string> texts[] = {{Variant(0.1 + 0.2), "0.3"},
                                                     {Variant(-7), "-7"},
                                                     {Variant(1500000.0), "1500000"},
                                                     {Variant(int64_t{9007199254740993}), "9007199254740993"}};
    for (const auto& [value, expected] : texts) EXPECT_EQ(ToUtf8(value.ToText()), expected);

    const std::tuple<Variant, VARTYPE, HRESULT> failures[] = {{Variant(40000), VT_I2, DISP_E_OVERFLOW},
                                                              {Variant(1e10), VT_I4, DISP_E_OVERFLOW},
                                                              {Variant(u"12x"), VT_R8, DISP_E_TYPEMISMATCH},
                                                              {Variant(256), VT_UI1, DISP_E_OVERFLOW},
                                                              {Variant::Typed(VT_NULL), VT_BSTR, DISP_E_TYPEMISMATCH}};
    for (const auto& [value, type, code] : failures)
        EXPECT_RESULT(code, VariantChangeType(Variant().Put(), &value, 0, type)) << ToUtf8(value.ToText());
    EXPECT_EQ(Variant(200.4).ChangedTo(VT_UI1).bVal, 200);
    EXPECT_EQ(Variant(4294967295.0).ChangedTo(VT_UI4).ulVal, 4294967295U);

    Variant in_place(u"1.5");
    // Source and destination are the same variant, so the text must be read before the result
    // replaces it.
    ASSERT_OK(VariantChangeType(&in_place, &in_place, 0, VT_R8));
    EXPECT_EQ(in_place.dblVal, 1.5);
}

TEST_F(Com, ArraysOwnTheirElementsAndAreCopiedDeeply) {
    const auto object = Make<Factory>();
    {
        Variant array = Variant::Typed(VT_ARRAY | VT_VARIANT);
        // Two elements from lower bound 5 have the indexes 5 and 6.
        array.parray = SafeArrayCreateVector(VT_VARIANT, 5, 2);
        VARIANT* items = nullptr;
        ASSERT_OK(SafeArrayAccessData(array.parray, reinterpret_cast<void**>(&items)));
        // Detach passes the reference on to the array, which releases it when destroyed.
        items[1] = Variant(object->AsUnknown()).Detach();
        // Access locks the array, so destroying it now must fail and leave it usable.
        EXPECT_TRUE(FAILED(SafeArrayDestroy(array.parray)));
        ASSERT_OK(SafeArrayUnaccessData(array.parray));

        const Variant copy = array;
        LONG last = 0;
        EXPECT_OK(SafeArrayGetUBound(copy.parray, 1, &last));
        EXPECT_EQ(last, 6);
        // One reference each for the local pointer, the array and its copy.
        EXPECT_EQ(object->References(), 3U);
    }
    EXPECT_EQ(object->References(), 1U);
}

TEST_F(Com, IdentifiersGoToTextAndBack) {
    WCHAR text[39];
    // 38 characters and the terminator need 39 places, so a buffer one short gets 0.
    EXPECT_EQ(StringFromGUID2(kClass, text, 38), 0);
    ASSERT_EQ(StringFromGUID2(kClass, text, 39), 39);
    EXPECT_EQ(ToUtf8(text), "{0123ABCD-4567-89EF-0A1B-2C3D4E5F6071}");

    CLSID id{};
    EXPECT_OK(CLSIDFromString(u"{0123abcd-4567-89ef-0a1b-2c3d4e5f6071}", &id));
    EXPECT_EQ(id, kClass);
    for (const WCHAR* bad :
         {u"{0123ABCD-4567-89EF-0A1B-2C3D4E5F607}", u"{0123ABCG-4567-89EF-0A1B-2C3D4E5F6071}", u"No.Such"}) {
        EXPECT_RESULT(CO_E_CLASSSTRING, CLSIDFromString(bad, &id));
    }
}

TEST_F(Com, ARegisteredFactoryServesUntilItIsRevoked) {
    const auto factory = Make<Factory>();
    DWORD cookie = 0;
    ASSERT_OK(CoRegisterClassObject(kClass, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie));
    EXPECT_TRUE(SameObject(Create<IUnknown>(kClass), factory));
    EXPECT_OK(CoRevokeClassObject(cookie));

    ComPtr<IUnknown> object;
    EXPECT_RESULT(REGDB_E_CLASSNOTREG,
                  CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IUnknown::kIid, object.PutVoid()));
    // Revoking must drop the registration's reference, leaving only the local one.
    EXPECT_EQ(factory->References(), 1U);
}

TEST_F(Com, ErrorInformationBelongsToItsThreadAndIsTakenOnce) {
    EXPECT_RESULT(E_ABORT, ReportError(E_ABORT, "näh"));
    // The error is still pending on the main thread here, so the empty text shows that another
    // thread does not see it.
    std::thread([] { EXPECT_EQ(ErrorText(), u""); }).join();
    EXPECT_EQ(ErrorText(), u"näh");
    EXPECT_EQ(ErrorText(), u"");
}

TEST_F(Com, FontsCloneCompareAndTieBoldToWeight) {
    const auto font = Create<IFont>(CLSID_StdFont);
    ASSERT_TRUE(font && Supports<IFontDisp>(font));
    EXPECT_OK(font->SetName(BString(u"Liberation Serif")));
    EXPECT_OK(font->SetSize(ToFontSize(15)));
    EXPECT_OK(font->SetBold(TRUE));
    EXPECT_EQ(Get(font, &IFont::GetWeight), 700);

    const auto copy = Get(font, &IFont::Clone);
    EXPECT_OK(font->IsEqual(copy));
    EXPECT_OK(copy->SetItalic(TRUE));
    // S_FALSE is a success code too, so only the exact value tells the fonts apart. A clone that
    // shared state with its source would still be equal.
    EXPECT_RESULT(S_FALSE, font->IsEqual(copy));
    EXPECT_EQ(Get(copy, &IFont::GetName), u"Liberation Serif");
    // The size is a currency value scaled by 10,000, so 15 becomes 150000.
    EXPECT_EQ(Get(copy, &IFont::GetSize).int64, 150000);
}

}  // namespace
}  // namespace oxar
