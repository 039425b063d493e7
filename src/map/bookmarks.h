/// The two kinds of spatial bookmark.
#pragma once

#include "framework/unknown.h"
#include "oxar/carto/bookmarks.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/geometry.h"
#include "platform/kernos/string.h"

namespace oxar::carto {

/// What both kinds share: a name, and the plain half of persistence.
template <class Interface>
class NamedBookmark
    : public Implements<Unknown, Inherited<ISpatialBookmark>, Interface, IPersistStream, Inherited<IPersist>> {
public:
    using NamedBookmark::Implements::Implements;

    HRESULT GetName(BSTR* name) override { return CopyOut(name_, name); }
    HRESULT SetName(BSTR name) override { return Store(name_, name); }

    // For IPersistStream, S_OK means changed since the last save, so a container that asks will
    // save the bookmark every time.
    HRESULT IsDirty() override { return S_OK; }
    // Answers 0 without measuring the fields.
    HRESULT GetSizeMax(uint64_t* size) override { return CopyOut(0, size); }

protected:
    // Both kinds write it last, after their own fields.
    String name_;
};

// Remembers a place as a fixed envelope, independent of any data in the map.
class AOIBookmark final : public NamedBookmark<IAOIBookmark> {
public:
    OXAR_CLASS(AOIBookmark, CLSID_AOIBookmark);
    using NamedBookmark::NamedBookmark;

    // Names the kind, not the single bookmark; the user's text is in name_.
    HRESULT GetKindText(BSTR* text) override { return CopyOut(u"Area Of Interest Bookmarks", text); }
    HRESULT ZoomTo(IMap* map) override;
    HRESULT GetAreaOfInterest(IEnvelope** area) override { return area_.CopyTo(area); }
    HRESULT SetAreaOfInterest(IEnvelope* area) override { return Store(area_, area); }

    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;

private:
    // Null until it is set or loaded. ZoomTo does not reject null but passes it on to the view.
    ComPtr<IEnvelope> area_;
};

// Remembers a place as a reference to a feature. The shape is fetched anew at each ZoomTo, so the
// bookmark follows a feature whose shape has been edited.
class FeatureBookmark final : public NamedBookmark<IFeatureBookmark> {
public:
    OXAR_CLASS(FeatureBookmark, CLSID_FeatureBookmark);
    using NamedBookmark::NamedBookmark;

    HRESULT GetKindText(BSTR* text) override { return CopyOut(u"FeatureBookmarks", text); }
    HRESULT ZoomTo(IMap* map) override;
    HRESULT GetFeatureId(int32_t* id) override { return CopyOut(feature_id_, id); }
    HRESULT SetFeatureId(int32_t id) override { return Store(feature_id_, id); }
    HRESULT GetFeatureClass(IFeatureClass** feature_class) override { return feature_class_.CopyTo(feature_class); }
    HRESULT SetFeatureClass(IFeatureClass* feature_class) override { return Store(feature_class_, feature_class); }
    HRESULT ShowOnMap(IMap* map) override { return map ? E_NOTIMPL : E_POINTER; }

    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;

private:
    // Means something only together with feature_class_. The two setters are independent and may
    // be called in either order; nothing is looked up before ZoomTo.
    int32_t feature_id_ = 0;
    ComPtr<IFeatureClass> feature_class_;
};

}  // namespace oxar::carto
