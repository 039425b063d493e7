#include "platform/lamina/gdi_comment_helper.h"

#include "oxar/com/properties.h"
#include "oxar/com/text.h"
#include "oxar/suite/display.h"
#include "platform/os/gdi.h"

namespace oxar {
namespace {

void Comment(OLE_HANDLE dc, std::string_view text) {
    GdiComment(FromOleHandle<HDC>(dc), static_cast<UINT>(text.size()), reinterpret_cast<const BYTE*>(text.data()));
}

}  // namespace

void GdiCommentHelper::BeginLayer(OLE_HANDLE dc, std::u16string_view name) {
    Comment(dc, "BeginLayer " + ToUtf8(name));
}

void GdiCommentHelper::BeginLayer(IDisplay* display, std::u16string_view name) {
    BeginLayer(Get(display, &IDisplay::GetDeviceContext), name);
}

void GdiCommentHelper::BeginLayer(IDisplay* display, ILayer* layer, ViewPhase phase) {
    const std::u16string name = Get(layer, &ILayer::GetName).Text();
    BeginLayer(display, phase == ViewPhase::Graphics ? name + u" (graphics)" : name);
}

void GdiCommentHelper::EndLayer(OLE_HANDLE dc) {
    Comment(dc, "EndLayer");
}

void GdiCommentHelper::EndLayer(IDisplay* display) {
    EndLayer(Get(display, &IDisplay::GetDeviceContext));
}

}  // namespace oxar
