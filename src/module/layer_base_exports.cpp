/// Programs that were linked against the component find the layer base's copy operations among its exports, and with
/// them its table of methods.
#include "platform/lamina/internal_layer_base.h"

namespace oxar {

CInternalLayerBase::CInternalLayerBase(const CInternalLayerBase&) = default;
CInternalLayerBase& CInternalLayerBase::operator=(const CInternalLayerBase&) = default;
// The table of methods is emitted beside the destructor.
CInternalLayerBase::~CInternalLayerBase() = default;

}  // namespace oxar
