/// A map, and a page to put its surrounds on.
#pragma once

#include "oxar/carto/surround.h"
#include "platform/kernos/streams.h"
#include "support/map_fixture.h"
#include "support/sheet.h"

namespace oxar::test {

/// Listens to a surround for as long as it lives. Events read "changed REASON", "before" and "after".
class SurroundRecorder {
public:
    explicit SurroundRecorder(IUnknown* surround);
    SurroundRecorder(const SurroundRecorder&) = delete;
    SurroundRecorder& operator=(const SurroundRecorder&) = delete;
    ~SurroundRecorder();

    /// What was heard since the last call.
    Texts Take() { return std::exchange(heard_, {}); }

private:
    class Sink;

    Texts heard_;
    ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

/// The bounds that a surround takes when it is offered none.
WKSEnvelope NaturalBounds(IMapSurround* surround, IDisplay* page);
/// Asks a surround to fit a box, as a page layout does, and answers the bounds that it then takes.
WKSEnvelope PlaceSurround(IMapSurround* surround, IDisplay* page, const WKSEnvelope& box);

/// A stream that is written by hand.
std::string WrittenBytes(const std::function<void(StreamWriter&)>& write);
/// The oldest form of the part that all surrounds' streams hold: the name "old" and no map.
void WriteOldSurroundPart(StreamWriter& out);

/// Writes NAME.png into the folder that OXAR_TEST_PICTURES names, for a person to look at. Without it, does nothing.
void KeepPicture(Sheet& sheet, const std::string& name);

/// A white page of 400 by 300 points, and a map in metres at 1:10,000 whose view is 1016 by 508 metres from (0, 0).
class PageTest : public MapTest {
protected:
    PageTest();

    /// A new surround in the map's list.
    template <class Interface = IMapSurround>
    ComPtr<Interface> Add(REFCLSID id) {
        const auto surround = Create<IMapSurround>(id);
        EXPECT_OK(map_->AddMapSurround(surround));
        return surround.As<Interface>();
    }

    /// The transformation of the map's screen display.
    ComPtr<IDisplayTransformation> Screen() const;

    Sheet page_{400, 300, 144};
};

}  // namespace oxar::test
