/*
 * Carries a feature with its object id, two further objects and three texts, which callers set and
 * read back. The objects and texts are independent of each other, but the feature and the id are
 * linked: setting a feature refreshes the id, and the id can be read only while a feature is held.
 */
#pragma once

#include <string>

#include "framework/unknown.h"
#include "oxar/carto/find_data.h"
#include "oxar/suite/geodatabase.h"

namespace oxar::carto {

class FeatureFindData final : public Implements<Unknown, IFeatureFindData, IFeatureFindData2, Inherited<IFindObj>,
                                                IQVFeatureFindData, IFindObject> {
public:
    OXAR_CLASS(FeatureFindData, CLSID_FeatureFindData);
    using Implements::Implements;

    HRESULT GetFeature(IFeature** feature) override { return feature_.CopyTo(feature); }
    // Null is accepted and drops the held feature; the earlier id stays stored, but GetObjectId
    // then answers E_POINTER.
    HRESULT SetFeature(IFeature* feature) override {
        feature_ = feature;
        if (feature_) feature_->GetObjectId(&object_id_);
        return S_OK;
    }

    HRESULT GetObject1(IUnknown** object) override { return first_object_.CopyTo(object); }
    HRESULT SetObject1(IUnknown* object) override { return Store(first_object_, object); }
    HRESULT GetObject2(IUnknown** object) override { return second_object_.CopyTo(object); }
    HRESULT SetObject2(IUnknown* object) override { return Store(second_object_, object); }

    HRESULT SetText1(BSTR text) override { return Store(first_text_, text); }
    HRESULT GetText1(BSTR* text) override { return CopyOut(first_text_, text); }
    HRESULT SetText2(BSTR text) override { return Store(second_text_, text); }
    HRESULT GetText2(BSTR* text) override { return CopyOut(second_text_, text); }
    HRESULT SetText3(BSTR text) override { return Store(third_text_, text); }
    HRESULT GetText3(BSTR* text) override { return CopyOut(third_text_, text); }

    HRESULT SetObjectId(int32_t id) override { return Store(object_id_, id); }
    HRESULT GetObjectId(int32_t* id) override {
        if (!id || !feature_) return E_POINTER;
        // An id set after the feature wins: with a feature whose id is 7, SetObjectId(12) gives
        // 12, and SetObjectId(-1) makes the feature answer 7 again.
        return object_id_ == kAskTheFeature ? feature_->GetObjectId(id) : CopyOut(object_id_, id);
    }

private:
    static constexpr int32_t kAskTheFeature = -1;

    ComPtr<IFeature> feature_;
    ComPtr<IUnknown> first_object_;
    ComPtr<IUnknown> second_object_;
    std::u16string first_text_;
    std::u16string second_text_;
    std::u16string third_text_;
    int32_t object_id_ = kAskTheFeature;
};

}  // namespace oxar::carto
