/*
 * Creates COM objects with a server's exceptions turned into failure codes, and walks a category's
 * classes by an enumerator that the constructor opens and `CreateNext` moves on.
 */
#include "platform/kernos/activation.h"

#include "oxar/com/scope.h"

namespace oxar {

HRESULT KxCreateInstance(REFCLSID id, IUnknown* outer, DWORD context, REFIID iid, void** object) {
    return Guarded([&] { return CoCreateInstance(id, outer, context, iid, object); });
}

CategoryMgr::CategoryMgr(const CATID& category) {
    constexpr auto kWhateverTheyRequire = static_cast<ULONG>(-1);
    if (const auto categories = Create<ICatInformation>(CLSID_StdComponentCategoriesMgr)) {
        categories->EnumClassesOfCategories(1, &category, kWhateverTheyRequire, nullptr, classes_.Put());
    }
}

bool CategoryMgr::CreateNext(REFIID iid, void** object) {
    *object = nullptr;
    CLSID id{};
    ULONG fetched = 0;
    // A class that cannot be created is skipped, not reported; a null enumerator, left by a failed
    // constructor, ends the walk at once.
    while (classes_ && classes_->Next(1, &id, &fetched) == S_OK) {
        if (SUCCEEDED(KxCreateInstance(id, nullptr, CLSCTX_ALL, iid, object))) return true;
    }
    return false;
}

}  // namespace oxar
