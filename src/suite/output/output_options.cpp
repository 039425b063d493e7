/*
 * Marks where a map begins and ends in a device context by means of GDI comments, which an
 * enhanced metafile records without drawing anything.
 */
#include "suite/output/output_options.h"

#include "oxar/carto/map.h"
#include "oxar/com/text.h"
#include "platform/os/gdi.h"

namespace oxar::suite {
namespace {

/// S_FALSE for a device that keeps no comments.
HRESULT WriteComment(OLE_HANDLE dc, std::string_view text) {
    const auto* const bytes = reinterpret_cast<const BYTE*>(text.data());
    return GdiComment(FromOleHandle<HDC>(dc), static_cast<UINT>(text.size()), bytes) ? S_OK : S_FALSE;
}

}  // namespace

HRESULT MapFrameWriter::BeginMap(IDisplay*, OLE_HANDLE dc, IMap* map) {
    // A missing map is refused before anything is written, so no frame is opened for it.
    return map ? WriteComment(dc, "BeginMap " + ToUtf8(Get(map, &IMap::GetName).View())) : E_INVALIDARG;
}

HRESULT MapFrameWriter::EndMap(OLE_HANDLE dc) {
    return WriteComment(dc, "EndMap");
}

}  // namespace oxar::suite
