/// Scale bars in streams and as XML.

#include "oxar/suite/number_formats.h"
#include "oxar/suite/xml.h"
#include "scale_bar_fixture.h"
#include "support/faulty_stream.h"

namespace oxar::test {
namespace {

/// Differs from a new bar in everything that XML holds.
ComPtr<IScaleBar2> CustomBar(REFCLSID style) {
    // The values below are picked to be unlike one another where they could be mixed up, such as 4
    // and 6 for the two gaps or 11 and 12 for the two mark heights, so a swapped pair of fields
    // shows in a comparison.
    auto bar = Create<IScaleBar2>(style);
    bar->SetResizeHint(oxarScaleBarAutoDivisions);
    bar->SetDivision(2.5);
    bar->SetDivisions(5);
    bar->SetDivisionsBeforeZero(2);
    bar->SetSubdivisions(3);
    bar->SetUnits(oxarKilometers);
    bar->SetUnitLabel(BString(u"<km>"));
    bar->SetUnitLabelPosition(oxarScaleBarBelowEnds);
    bar->SetUnitLabelGap(4);
    bar->SetUnitLabelSymbol(MakeTextSymbol(kBlack, 7));
    bar->SetLabelFrequency(oxarScaleBarDivisions);
    bar->SetLabelPosition(oxarBelow);
    bar->SetLabelGap(6);
    bar->SetLabelSymbol(MakeTextSymbol(kBlack, 8));
    bar->SetNumberFormat(Create<INumberFormat>(CLSID_NumericFormat));
    bar->SetBarColor(MakeColor(MakeRgb(1, 2, 3)));
    bar->SetBarHeight(9);
    // The marks belong to the same object and are reached through a second interface, so they are
    // saved, cloned and compared together with the bar.
    const auto marks = bar.As<IScaleMarks>();
    marks->SetDivisionMarkSymbol(MakeLineSymbol(kBlack, 2));
    marks->SetSubdivisionMarkSymbol(MakeLineSymbol(kBlack, 3));
    marks->SetDivisionMarkHeight(11);
    marks->SetSubdivisionMarkHeight(12);
    marks->SetMarkPosition(oxarOn);
    marks->SetMarkFrequency(oxarScaleBarOne);
    return bar;
}

// For each style and document version the bar goes to bytes, into a new bar of that style, and to
// bytes again. Equal bytes prove that the reader takes back what the writer wrote, even where an
// older version cannot hold every setting.
TEST_F(ScaleBarTest, EveryStyleSurvivesEveryDocumentVersionAndRefusesCutStreams) {
    for (const CLSID& style : kScaleBarStyles) {
        const auto bar = CustomBar(style);
        // CustomBar leaves out these two, because it covers what XML holds. The stream is tested
        // with them as well.
        bar->SetUseFractionCharacters(VARIANT_TRUE);
        bar.As<IMapSurroundAdmin>()->SetOption(VARIANT_TRUE);
        for (int32_t version = kOldestDocumentVersion; version <= kNewestDocumentVersion; ++version) {
            const std::string bytes = SaveBytes(bar, version);
            // Bytes 0 and 1 hold the style's own version, so byte 2 is the low byte of the shared
            // part's version. The string is indexed by document version: 0 to 3 give 3, 4 gives 4
            // and 5 gives 6. A newer document version needs another entry here.
            EXPECT_EQ(bytes[2], std::string("\3\3\3\3\4\6")[static_cast<size_t>(version)]);
            const auto loaded = Create<IScaleBar2>(style);
            ASSERT_OK(LoadBytes(loaded, bytes));
            EXPECT_TRUE(SaveBytes(loaded, version) == bytes);
            // Older layouts drop settings, so the loaded bar equals the original at the newest
            // version and must differ from it at the others.
            EXPECT_EQ(EqualObjects(loaded, bar), version == kNewestDocumentVersion);
            // A plain scale line has no height of its own and answers 0, although CustomBar set 9.
            EXPECT_EQ(Get(loaded, &IScaleBar::GetBarHeight), style == CLSID_ScaleLine ? 0 : 9);
        }

        const std::string bytes = SaveBytes(bar);
        // The estimate is an upper bound; a caller may reserve that much, so it must not be below
        // the real size.
        EXPECT_GE(Get(bar.As<IPersistStream>(), &IPersistStream::GetSizeMax), bytes.size());
        const auto victim = Create<IScaleBar>(style);
        // Cuts the stream after 0, 1, 2 bytes and so on, up to one byte short of the end. The same
        // bar takes every failed load, so leftovers of one attempt meet the next.
        for (size_t size = 0; size < bytes.size(); ++size)
            ASSERT_TRUE(FAILED(LoadBytes(victim, bytes.substr(0, size)))) << size;
        // Turns the style's own version from 1 into 2, which the reader must refuse.
        EXPECT_RESULT(E_FAIL, LoadBytes(victim, "\2" + bytes.substr(1)));
        // Puts 7 into the shared part's version, one above the newest value, 6, and leaves the
        // rest of the bytes as they were.
        EXPECT_RESULT(E_FAIL, LoadBytes(victim, bytes.substr(0, 2) + "\7" + bytes.substr(3)));
        // After all the failed loads the bar must still be complete enough to draw.
        EXPECT_OK(victim->Draw(page_, nullptr, MakeEnvelope(kBox)));
    }
}

// The clone is not added to the map by the test, yet a new map scale must change its numbers, so
// cloning has to carry over the link to the map. Element 1 of the graphics is the group of
// numbers.
TEST_F(ScaleBarTest, ACloneFollowsTheMapToo) {
    const auto clone = CloneOf(AddBar());
    const Texts before = TextsOf(Graphics(clone).at(1));
    map_->SetMapScale(70'000);
    EXPECT_NE(TextsOf(Graphics(clone).at(1)), before);
}

// Spells out the stream field by field, so a change of order, width or version shows here even if
// reader and writer were changed alike, which a round trip would not notice.
TEST(ScaleBarStream, HasItsFieldsInTheirOrderFromTheFirstVersionOn) {
    const auto bar = CustomBar(CLSID_SteppedScaleLine);
    bar->SetName(BString(u"old"));
    bar->SetUseFractionCharacters(VARIANT_TRUE);
    // The two versions vary independently: the first selects the layout of the shared part, the
    // second that of the marks.
    const auto stream = [&](int16_t version, int16_t marks_version) {
        return WrittenBytes([&](StreamWriter& out) {
            // The literal types matter, since each decides how many bytes are written. An int in
            // place of an int16_t would shift every field after it.
            out.Write(int16_t{1}, version, int16_t{3}, String(u"old"), ComPtr<IMap>(), VARIANT_FALSE,
                      WKSEnvelope::Empty());
            // Starts with CustomBar's division, divisions, divisions before zero and subdivisions:
            // 2.5, 5, 2 and 3.
            out.Write(2.5, int16_t{5}, int16_t{2}, int16_t{3}, 10, String(u"<km>"), 13, 4.0, MakeTextSymbol(kBlack, 7),
                      3);
            // Version 1 has one more integer here. The label gap of 6 checked below comes right
            // after the next integer, so it is read correctly only if the reader passes over this
            // one.
            if (version == 1) out.Write(99);
            out.Write(4, 6.0, MakeTextSymbol(kBlack, 8));
            // These five fields exist in version 6 alone among the versions tried here. A bar
            // loaded from version 1 therefore cannot get its resize hint from the stream and is
            // expected to have oxarScaleBarAutoDivision, not CustomBar's hint.
            if (version == 6)
                out.Write(Create<INumberFormat>(CLSID_NumericFormat), 2, 0.0, VARIANT_FALSE, VARIANT_TRUE);
            // CustomBar set a bar colour, and for this style it arrives in the line symbol, whose
            // width stays 1.
            out.Write(int16_t{1}, MakeLineSymbol(MakeRgb(1, 2, 3), 1), marks_version);
            // The first layout of the marks starts with a flag and lacks the integer that later
            // layouts put after the position. From VARIANT_FALSE the test expects the mark
            // frequency oxarScaleBarNone.
            if (marks_version == 1) out.Write(VARIANT_FALSE);
            out.Write(MakeLineSymbol(kBlack, 2), MakeLineSymbol(kBlack, 3), 11.0, 12.0, 2);
            if (marks_version > 1) out.Write(1);
            // The bar height comes last, after the marks.
            out.Write(9.0);
        });
    };
    // Saving without a stated document version must give the newest layouts, 6 for the shared part
    // and 2 for the marks.
    EXPECT_EQ(SaveBytes(bar), stream(6, 2));

    const auto old = Create<IScaleBar>(CLSID_SteppedScaleLine);
    ASSERT_OK(LoadBytes(old, stream(1, 1)));
    EXPECT_EQ(Get(old, &IScaleBar::GetLabelGap), 6);
    EXPECT_EQ(Get(old, &IScaleBar::GetResizeHint), oxarScaleBarAutoDivision);
    EXPECT_EQ(Get(old.As<IScaleMarks>(), &IScaleMarks::GetMarkFrequency), oxarScaleBarNone);
    EXPECT_EQ(Get(old, &IScaleBar::GetBarHeight), 9);
    // A current shared part does not help if the marks have version 3, which is above their
    // newest.
    EXPECT_RESULT(E_FAIL, LoadBytes(old, stream(6, 3)));
}

// Reads the estimate through IPersistStream, so it serves bars and symbols alike.
uint64_t SizeMaxOf(IUnknown* object) {
    return Get(As<IPersistStream>(object), &IPersistStream::GetSizeMax);
}

// The expected size is a sum of the style's own share, the shared part, the body and the marks.
// For an alternating bar the fixed numbers are 968 + 775 + 48 + 64 = 1855, to which come the
// estimates of two label symbols, two fills and two mark symbols.
TEST(ScaleBarStream, EstimatesItsSizeFromItsPartsAndTheUnitLabelsLength) {
    // Finds the body by the interface that the bar offers. A bar with neither fill interface is
    // taken to be a line, so a new kind of body needs a branch of its own before the last return.
    const auto body_of = [](IUnknown* bar) -> uint64_t {
        if (const auto fills = As<IDoubleFillScaleBar>(bar))
            return 48 + SizeMaxOf(Get(fills, &IDoubleFillScaleBar::GetFillSymbol1)) +
                   SizeMaxOf(Get(fills, &IDoubleFillScaleBar::GetFillSymbol2));
        if (const auto fill = As<ISingleFillScaleBar>(bar))
            return 32 + SizeMaxOf(Get(fill, &ISingleFillScaleBar::GetFillSymbol));
        return 24 + SizeMaxOf(Get(As<IScaleLine>(bar), &IScaleLine::GetLineSymbol));
    };
    const std::pair<CLSID, uint64_t> kOwnShares[] = {
        {CLSID_AlternatingScaleBar, 968},    {CLSID_HollowScaleBar, 968}, {CLSID_DoubleAlternatingScaleBar, 952},
        {CLSID_SingleDivisionScaleBar, 952}, {CLSID_ScaleLine, 928},      {CLSID_SteppedScaleLine, 936}};
    for (const auto& [style, own_share] : kOwnShares) {
        const auto bar = CustomBar(style);
        bar->SetUnitLabel(BString(u"twelve chars"));
        const auto marks = bar.As<IScaleMarks>();
        // The unit label has 12 characters of 2 bytes each, so the fixed part is 255 + 496 + 24 =
        // 775. The label must be set before this, because CustomBar's own label is shorter.
        const uint64_t shared_part = 255 + 496 + 2 * 12 + SizeMaxOf(Get(bar, &IScaleBar::GetUnitLabelSymbol)) +
                                     SizeMaxOf(Get(bar, &IScaleBar::GetLabelSymbol));
        const uint64_t marks_part = 64 + SizeMaxOf(Get(marks, &IScaleMarks::GetDivisionMarkSymbol)) +
                                    SizeMaxOf(Get(marks, &IScaleMarks::GetSubdivisionMarkSymbol));
        EXPECT_EQ(SizeMaxOf(bar), own_share + shared_part + body_of(bar) + marks_part)
            << ToUtf8(Get(bar, &IScaleBar::GetName).View());
    }
}

TEST(ScaleBarStream, AVersionThatCannotBeWrittenIsAPlainFailure) {
    // The style's own version comes first.
    constexpr int kSharedVersionWrite = 1;
    const auto bar = Create<IPersistStream>(CLSID_ScaleLine);
    // Writes are counted from 0, so number 1 is the second. The style's version has gone out by
    // then, and Save must still report E_FAIL.
    EXPECT_RESULT(E_FAIL, bar->Save(Make<FaultyStream>(kSharedVersionWrite), FALSE));
}

// Goes from bar to XML, to text, to a second XML object and into a new bar. Only the text links
// the two halves, so whatever the text loses is lost in the copy.
TEST(ScaleBarXml, RoundTripsThroughText) {
    // The alternating and the hollow bar share a type name. The name alone does not tell them
    // apart, so the copy is created from the style.
    const std::pair<CLSID, const WCHAR*> styles[] = {{CLSID_AlternatingScaleBar, u"AlternatingScaleBar"},
                                                     {CLSID_HollowScaleBar, u"AlternatingScaleBar"},
                                                     {CLSID_SingleDivisionScaleBar, u"SingleDivisionScaleBar"}};
    for (const auto& [style, type_name] : styles) {
        const auto bar = CustomBar(style);
        // A stack of fills has no XML form of its own.
        const auto stack = Create<IMultiLayerFillSymbol>(CLSID_MultiLayerFillSymbol);
        stack->AddLayer(MakeFillSymbol(kWhite));
        // The single division bar has no second fill and skips this step.
        if (const auto fills = bar.As<IDoubleFillScaleBar>()) fills->SetFillSymbol2(stack);

        const auto written = Create<IXMLData>(CLSID_XMLData);
        ASSERT_OK(bar.As<IXMLSerialize>()->WriteXml(written));
        EXPECT_EQ(Get(written, &IXMLData::GetTypeName), type_name);
        const BString text = Get(written, &IXMLData::SaveToText);
        // Enumerations are written by name, not as numbers.
        EXPECT_NE(text.View().find(u"oxarScaleBarBelowEnds"), std::u16string_view::npos);

        // A new object makes sure that nothing reaches the reader except through the text.
        const auto parsed = Create<IXMLData>(CLSID_XMLData);
        ASSERT_OK(parsed->LoadFromText(text));
        const auto copy = Create<IXMLSerialize>(style);
        ASSERT_OK(copy->ReadXml(parsed));
        EXPECT_TRUE(EqualObjects(copy, bar));
        EXPECT_FALSE(Supports<IXMLVersionSupport>(copy));
    }
    // The double alternating style does not offer the XML interface at all.
    EXPECT_FALSE(Create<IXMLSerialize>(CLSID_DoubleAlternatingScaleBar));
}

TEST(ScaleBarXml, AbsentKeysGiveDefaultsAndAnUnknownNameStopsTheReading) {
    // Begins with custom values, so a default seen after reading was put there by the reading and
    // not left from creation.
    const auto bar = CustomBar(CLSID_SingleDivisionScaleBar);
    const auto data = Create<IXMLData>(CLSID_XMLData);
    // With units but no label in the data, the label must become the name of the units, not stay
    // at CustomBar's text.
    data->WriteString(BString(u"Units"), BString(u"oxarMeters"));
    ASSERT_OK(bar.As<IXMLSerialize>()->ReadXml(data));
    EXPECT_EQ(Get(bar, &IScaleBar::GetUnitLabel), u"Meters");
    EXPECT_EQ(Get(bar, &IScaleBar::GetDivisions), 2);
    EXPECT_EQ(Get(bar, &IScaleBar::GetBarHeight), 10);
    EXPECT_EQ(Get(bar.As<IScaleMarks>(), &IScaleMarks::GetMarkFrequency), oxarScaleBarDivisionsAndFirstSubdivisions);
    EXPECT_EQ(Get(bar.As<IScaleMarks>(), &IScaleMarks::GetMarkPosition), oxarOn);

    data->WriteDouble(BString(u"LabelGap"), 8);
    // Names are matched with their case, so this lower-case spelling is unknown.
    data->WriteString(BString(u"ResizeHint"), BString(u"oxarscalebarfixed"));
    data->WriteDouble(BString(u"LastDivision"), 7);
    // Reading is not undone on failure. The label gap of 8 has been taken, while the 7 given as
    // LastDivision has not become the division.
    EXPECT_RESULT(static_cast<HRESULT>(0x80043066), bar.As<IXMLSerialize>()->ReadXml(data));
    EXPECT_EQ(Get(bar, &IScaleBar::GetLabelGap), 8);
    EXPECT_EQ(Get(bar, &IScaleBar::GetDivision), 100);
}

/// Takes so many writes, fails one, and counts all. To a reader it offers only units, with a null name.
class FailingXmlData final : public CountedObject<IXMLData> {
public:
    // The argument is the number of writes that succeed before the failing one; 0 fails the first.
    explicit FailingXmlData(int good_writes) : good_writes_(good_writes) {}
    int writes = 0;

private:
    // Compares the count before raising it. With good_writes_ at 2, calls one and two succeed, the
    // third fails and a fourth would succeed again, so a writer that ignored the failure would run
    // on and be caught by the count.
    HRESULT Write() { return writes++ == good_writes_ ? STG_E_MEDIUMFULL : S_OK; }

    HRESULT SetTypeName(BSTR) override { return Write(); }
    HRESULT SetNamespace(BSTR) override { return Write(); }
    HRESULT WriteString(BSTR, BSTR) override { return Write(); }
    HRESULT WriteShort(BSTR, int16_t) override { return Write(); }
    HRESULT WriteDouble(BSTR, double) override { return Write(); }
    HRESULT WriteObject(BSTR, IUnknown*) override { return Write(); }
    HRESULT GetTypeName(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetNamespace(BSTR*) override { return E_NOTIMPL; }
    // S_FALSE is the answer for an absent key, which a reader takes as a reason to use its
    // default. The key must not be null, since a string view is made from it.
    HRESULT Find(BSTR key, int32_t*) override { return std::u16string_view(key) == u"Units" ? S_OK : S_FALSE; }
    // Succeeds with a null string, which in COM stands for an empty one.
    HRESULT ReadString(int32_t, BSTR* text) override {
        *text = nullptr;
        return S_OK;
    }
    HRESULT ReadShort(int32_t, int16_t*) override { return E_NOTIMPL; }
    HRESULT ReadDouble(int32_t, double*) override { return E_NOTIMPL; }
    HRESULT ReadObject(int32_t, BSTR, BSTR, IUnknown**) override { return E_NOTIMPL; }
    HRESULT SaveToText(BSTR*) override { return E_NOTIMPL; }
    HRESULT LoadFromText(BSTR) override { return E_NOTIMPL; }

    int good_writes_;
};

TEST(ScaleBarXml, ANullNameMeansUnknownUnits) {
    const auto bar = Create<IScaleBar>(CLSID_AlternatingScaleBar);
    // The number of good writes plays no part here, because no reading method calls Write.
    ASSERT_OK(bar.As<IXMLSerialize>()->ReadXml(Make<FailingXmlData>(0)));
    EXPECT_EQ(Get(bar, &IScaleBar::GetUnits), oxarUnknownUnits);
}

TEST(ScaleBarXml, WritingEndsAtTheFirstFailure) {
    // The type and namespace, then the keys of the shared part, the fills and the marks.
    constexpr int kWrites = 2 + 16 + 3 + 6;
    const auto bar = Create<IXMLSerialize>(CLSID_AlternatingScaleBar);
    // The sum is 27, so each of the writes 1 to 27 fails once. A new key in the XML needs its
    // share of kWrites raised.
    for (int good = 0; good < kWrites; ++good) {
        const auto data = Make<FailingXmlData>(good);
        EXPECT_RESULT(STG_E_MEDIUMFULL, bar->WriteXml(data));
        // The failing write is counted too, so good + 1 means that nothing was written after it.
        EXPECT_EQ(data->writes, good + 1);
    }
    // With 27 good writes none fails, which proves that the count is complete and not too low.
    EXPECT_OK(bar->WriteXml(Make<FailingXmlData>(kWrites)));
}

}  // namespace
}  // namespace oxar::test
