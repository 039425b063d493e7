/*
 * Defines the element that shows a picture inside a frame. Its record holds both, Framed supplies
 * the frame's accessors and the bounds, and the class itself adds the picture and its drawing.
 */
#pragma once

#include "suite/elements/element.h"
#include "suite/elements/frames.h"

namespace oxar::suite {

struct PicturePlacement : Placement {
    ComPtr<IPicture> picture;  ///< Pictures do not change, so copies share theirs.
    Frame frame;

    // The common placement fields go first through the base, which this function hides.
    void Describe(auto& field) {
        Placement::Describe(field);
        field(u"Picture", picture);
        field(u"Frame", frame);
    }
};

class PictureElement final
    : public Implements<Framed<ElementOf<PictureElement, PicturePlacement>>, IPictureElement, IElementBitmap> {
public:
    OXAR_CLASS(PictureElement, CLSID_PictureElement);
    using Implements::Implements;

    HRESULT GetPicture(IPicture** picture) override { return state_.picture.CopyTo(picture); }
    // The extent is left as it is, so a new picture is stretched into the old box.
    HRESULT SetPicture(IPicture* picture) override { return Store(state_.picture, picture); }
    // Hands out the picture's own handle, not a copy: it stays the picture's property, and the
    // caller must not delete it.
    HRESULT GetBitmap(OLE_HANDLE* bitmap) override {
        return CopyOut(Get(state_.picture, &IPicture::GetHandle), bitmap);
    }

private:
    HRESULT Paint(IDisplay* display, ITrackCancel* tracker) override;
    HRESULT RenderPicture(IDisplay* display);
};

}  // namespace oxar::suite
