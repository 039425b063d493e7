#include "platform/lamina/extension_helper.h"

#include "platform/kernos/streams.h"

namespace oxar {

HRESULT ExtensionHelper::SaveExtensions(const ExtensionList& extensions, IStream* stream, BOOL clear_dirty) {
    ExtensionList persistent = extensions;
    std::erase_if(persistent, [](IUnknown* extension) { return !Supports<IPersistStream>(extension); });
    return StreamWriter(stream, clear_dirty).Write(persistent).Result();
}

HRESULT ExtensionHelper::LoadExtensions(ExtensionList& extensions, IStream* stream) {
    StreamReader in(stream);
    ExtensionList loaded;
    for (int32_t left = in.ReadCount(); left > 0 && in.Ok(); --left) {
        ComPtr<IUnknown> extension;
        if (in.ReadOrSkip(extension).Ok() && extension) loaded.push_back(extension);
    }
    if (in.Ok()) extensions = std::move(loaded);
    return in.Result();
}

}  // namespace oxar
