/// The entry points of the sibling classes' server.
#include "framework/object_map.h"
#include "suite/module/classes.h"

namespace oxar::suite {
namespace {

// Joins the lists of all folders. A folder's classes reach the object map only through a call
// here, so a new folder needs its own line.
ObjectMapEntries AllClasses() {
    ObjectMapEntries all;
    const auto add = [&](const ObjectMapEntries& entries) { all.insert(all.end(), entries.begin(), entries.end()); };
    add(BasicClasses());
    add(DisplayClasses());
    add(JobClasses());
    add(LabelingClasses());
    add(LayerClasses());
    add(LegendClasses());
    add(OutputClasses());
    add(TilingClasses());
    add(GeometryClasses());
    add(GeodatabaseClasses());
    add(OverlayClasses());
    add(PresentationClasses());
    add(SymbolClasses());
    add(ElementClasses());
    return all;
}

// Built while the module is being loaded, so the entry points find it complete.
const ObjectMap kObjectMap(u"oxarSuite", AllClasses());

}  // namespace

extern "C" {

// COM calls this to get the factory for a class.
OXAR_EXPORT HRESULT DllGetClassObject(REFCLSID id, REFIID iid, void** factory) {
    return kObjectMap.GetObjectMapClassObject(id, iid, factory);
}

// By COM's convention, S_OK allows the unloading and S_FALSE refuses it.
OXAR_EXPORT HRESULT DllCanUnloadNow() {
    return kObjectMap.CanUnloadModule();
}

OXAR_EXPORT HRESULT oxarDescribeClass(uint32_t index, ClassDescription* description) {
    return kObjectMap.DescribeClass(index, description);
}

}  // extern "C"

}  // namespace oxar::suite
