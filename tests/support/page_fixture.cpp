/*
 * Sets up a map with a known scale beside a page, and gives tests ways to place surrounds, hear
 * their events, write streams by hand and keep pictures. SurroundRecorder connects a Sink that
 * appends to the recorder's own list until the recorder is destroyed.
 */
#include "support/page_fixture.h"

#include <cstdlib>

#include "oxar/suite/image_codec.h"
#include "support/files.h"

namespace oxar::test {

// Holds a counted reference to the surround, whose connection point holds the Sink in turn.
// Unadvise breaks that circle; without it neither would be released.
class SurroundRecorder::Sink final : public CountedObject<IMapSurroundEvents> {
public:
    Sink(Texts& heard, IUnknown* surround) : heard_(heard), admin_(As<IMapSurroundAdmin>(surround)) {}

    HRESULT OnSurroundChanged() override {
        // The event carries no reason, so it is read from the surround while the event is being
        // handled.
        return Note("changed " + std::to_string(Get(admin_, &IMapSurroundAdmin::GetChangeReason)));
    }
    HRESULT OnBeforeDraw(IDisplay*) override { return Note("before"); }
    HRESULT OnAfterDraw(IDisplay*) override { return Note("after"); }

private:
    HRESULT Note(std::string event) {
        heard_.push_back(std::move(event));
        return S_OK;
    }

    Texts& heard_;
    ComPtr<IMapSurroundAdmin> admin_;
};

SurroundRecorder::SurroundRecorder(IUnknown* surround)
    : point_(Get(As<IConnectionPointContainer>(surround), &IConnectionPointContainer::FindConnectionPoint,
                 IMapSurroundEvents::kIid)) {
    EXPECT_OK(point_->Advise(Make<Sink>(heard_, surround)->AsUnknown(), &cookie_));
}

SurroundRecorder::~SurroundRecorder() {
    point_->Unadvise(cookie_);
}

WKSEnvelope NaturalBounds(IMapSurround* surround, IDisplay* page) {
    const auto taken = MakeEnvelope();
    EXPECT_OK(surround->QueryBounds(page, nullptr, taken));
    return BoundsOf(taken);
}

// Fits first and then queries, since the answer is what the surround takes after fitting. Each
// call gets its own envelope, so a change made to the first cannot alter the box in the second.
WKSEnvelope PlaceSurround(IMapSurround* surround, IDisplay* page, const WKSEnvelope& box) {
    const auto taken = MakeEnvelope();
    EXPECT_OK(surround->FitToBounds(page, MakeEnvelope(box), nullptr));
    EXPECT_OK(surround->QueryBounds(page, MakeEnvelope(box), taken));
    return BoundsOf(taken);
}

std::string WrittenBytes(const std::function<void(StreamWriter&)>& write) {
    ComPtr<IMemoryStream> stream;
    EXPECT_OK(CreateMemoryStream({}, stream.Put()));
    StreamWriter out(stream);
    write(out);
    EXPECT_OK(out.Result());
    const BYTE* bytes = nullptr;
    uint32_t size = 0;
    stream->GetBytes(&bytes, &size);
    return std::string(bytes, bytes + size);
}

void WriteOldSurroundPart(StreamWriter& out) {
    // The explicit int16_t matters: a plain 1 would be passed as an int.
    out.Write(int16_t{1}, String(u"old"), ComPtr<IMap>());
}

void KeepPicture(Sheet& sheet, const std::string& name) {
    const char* folder = std::getenv("OXAR_TEST_PICTURES");
    if (!folder) return;
    KxBitmap& bitmap = sheet.Bitmap();
    const ImagePixels image{bitmap.GetPixels().data(), bitmap.GetWidth(), bitmap.GetHeight(), bitmap.GetWidth()};
    const ImageEncoding encoding;
    const auto codec = Create<IImageCodec>(CLSID_ImageCodec);
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    // Leaves the function on failure, so no file is written from missing bytes.
    ASSERT_OK(codec->Encode(&image, &encoding, &bytes, &size));
    WriteBytes(std::filesystem::path(folder) / (name + ".png"), {reinterpret_cast<const char*>(bytes), size});
}

PageTest::PageTest() {
    page_.Transformation()->SetIsPage(VARIANT_TRUE);
    // Four inches by two.
    Screen()->SetResolution(96);
    // At 96 pixels an inch, 384 / 96 = 4 and 192 / 96 = 2.
    SetFrame(384, 192);
    EXPECT_OK(map_->SetSpatialReference(MakeSpatialReference(kWebMercator)));
    // Four inches are 0.1016 m, and 1016 / 0.1016 = 10,000; two inches and 508 m give the same, so
    // the extent has the frame's shape.
    EXPECT_OK(view_->SetExtent(MakeEnvelope({0, 0, 1016, 508})));
}

ComPtr<IDisplayTransformation> PageTest::Screen() const {
    return Get(Get(view_, &IActiveView::GetScreenDisplay), &IDisplay::GetTransformation);
}

}  // namespace oxar::test
