/// The system's own objects: fonts, pictures, component categories and marshallers.
#pragma once

#include <cmath>

#include "oxar/com/automation.h"
#include "oxar/com/persistence.h"

/// A fixed-point number with four decimals.
struct CY {
    int64_t int64;
};

/// A typeface with a size in points and a style. Fonts can be saved to streams.
struct IFont : IUnknown {
    OXAR_INTERFACE_ID("BEF6E002-A874-101A-8BBA-00AA00300CAB");

    virtual HRESULT GetName(BSTR* name) = 0;             // 3
    virtual HRESULT SetName(BSTR name) = 0;              // 4
    virtual HRESULT GetSize(CY* size) = 0;               // 5
    virtual HRESULT SetSize(CY size) = 0;                // 6
    virtual HRESULT GetBold(BOOL* bold) = 0;             // 7
    virtual HRESULT SetBold(BOOL bold) = 0;              // 8
    virtual HRESULT GetItalic(BOOL* italic) = 0;         // 9
    virtual HRESULT SetItalic(BOOL italic) = 0;          // 10
    virtual HRESULT GetUnderline(BOOL* underline) = 0;   // 11
    virtual HRESULT SetUnderline(BOOL underline) = 0;    // 12
    virtual HRESULT GetStrikethrough(BOOL* struck) = 0;  // 13
    virtual HRESULT SetStrikethrough(BOOL struck) = 0;   // 14
    virtual HRESULT GetWeight(int16_t* weight) = 0;      // 15
    virtual HRESULT SetWeight(int16_t weight) = 0;       // 16
    OXAR_UNUSED_SLOTS(17, 19);
    virtual HRESULT Clone(IFont** copy) = 0;  // 20
    /// S_OK when equal, S_FALSE when not.
    virtual HRESULT IsEqual(IFont* other) = 0;  // 21
    /// Relates a device's units to hundredths of a millimetre; the size in points does not depend on it.
    virtual HRESULT SetRatio(LONG logical, LONG himetric) = 0;  // 22
    OXAR_UNUSED_SLOTS(23, 26);
};

/// The form in which symbols take and give a font; ask it for `IFont`.
struct IFontDisp : IUnknown {
    OXAR_INTERFACE_ID("BEF6E003-A874-101A-8BBA-00AA00300CAB");

    OXAR_UNUSED_SLOTS(3, 6);
};

inline constexpr CLSID CLSID_StdFont = oxar::ParseGuid("0BE35203-8F91-11CE-9DE3-00AA004BB851");

/// A bitmap whose size is told in hundredths of a millimetre. Pictures can be saved to streams.
struct IPicture : IUnknown {
    OXAR_INTERFACE_ID("7BF80980-BF32-101A-8BBB-00AA00300CAB");

    virtual HRESULT GetHandle(OLE_HANDLE* bitmap) = 0;  // 3
    OXAR_UNUSED_SLOTS(4, 5);
    virtual HRESULT GetWidth(LONG* width) = 0;    // 6
    virtual HRESULT GetHeight(LONG* height) = 0;  // 7
    /// The source's y runs upwards from the bottom row, so a picture stands upright when exactly one of the two
    /// heights is negative.
    virtual HRESULT Render(struct DeviceContextHandle* dc, LONG x, LONG y, LONG width, LONG height, LONG source_x,
                           LONG source_y, LONG source_width, LONG source_height, const RECT* metafile_bounds) = 0;  // 8
    OXAR_UNUSED_SLOTS(9, 16);
};

inline constexpr CLSID CLSID_StdPicture = oxar::ParseGuid("0BE35204-8F91-11CE-9DE3-00AA004BB851");

inline constexpr UINT PICTYPE_BITMAP = 1;

struct PICTDESC {
    UINT cbSizeofstruct = sizeof(PICTDESC);
    UINT picType = PICTYPE_BITMAP;
    void* hbitmap = nullptr;
    void* hpal = nullptr;
};

struct CATEGORYINFO {
    CATID catid;
    DWORD lcid;
    WCHAR szDescription[128];
};

/// Writes component categories, and the classes that belong to them, to the registry.
struct ICatRegister : IUnknown {
    OXAR_INTERFACE_ID("0002E012-0000-0000-C000-000000000046");

    virtual HRESULT RegisterCategories(ULONG count, const CATEGORYINFO* categories) = 0;                   // 3
    virtual HRESULT UnRegisterCategories(ULONG count, const CATID* categories) = 0;                        // 4
    virtual HRESULT RegisterClassImplCategories(REFCLSID id, ULONG count, const CATID* categories) = 0;    // 5
    virtual HRESULT UnRegisterClassImplCategories(REFCLSID id, ULONG count, const CATID* categories) = 0;  // 6
    OXAR_UNUSED_SLOTS(7, 8);
};

struct IEnumGUID : IUnknown {
    OXAR_INTERFACE_ID("0002E000-0000-0000-C000-000000000046");

    virtual HRESULT Next(ULONG count, GUID* guids, ULONG* fetched) = 0;  // 3
    OXAR_UNUSED_SLOTS(4, 6);
};

/// Finds the classes of a component category.
struct ICatInformation : IUnknown {
    OXAR_INTERFACE_ID("0002E013-0000-0000-C000-000000000046");

    OXAR_UNUSED_SLOTS(3, 4);
    /// Lists the classes that belong to any of the `implemented` categories.
    virtual HRESULT EnumClassesOfCategories(ULONG implemented_count, const CATID* implemented, ULONG required_count,
                                            const CATID* required, IEnumGUID** classes) = 0;  // 5
    OXAR_UNUSED_SLOTS(6, 8);
};

inline constexpr CLSID CLSID_StdComponentCategoriesMgr = oxar::ParseGuid("0002E005-0000-0000-C000-000000000046");

inline constexpr DWORD MSHCTX_INPROC = 3;
inline constexpr DWORD MSHLFLAGS_NORMAL = 0;

/// Carries an interface pointer to another thread through a stream.
struct IMarshal : IUnknown {
    OXAR_INTERFACE_ID("00000003-0000-0000-C000-000000000046");

    virtual HRESULT GetUnmarshalClass(REFIID iid, void* object, DWORD context, void* reserved, DWORD flags,
                                      CLSID* id) = 0;  // 3
    virtual HRESULT GetMarshalSizeMax(REFIID iid, void* object, DWORD context, void* reserved, DWORD flags,
                                      DWORD* size) = 0;  // 4
    virtual HRESULT MarshalInterface(IStream* stream, REFIID iid, void* object, DWORD context, void* reserved,
                                     DWORD flags) = 0;                                   // 5
    virtual HRESULT UnmarshalInterface(IStream* stream, REFIID iid, void** object) = 0;  // 6
    virtual HRESULT ReleaseMarshalData(IStream* stream) = 0;                             // 7
    virtual HRESULT DisconnectObject(DWORD reserved) = 0;                                // 8
};

extern "C" {

/// With `owns_handle`, the picture deletes the bitmap when it ends.
HRESULT OleCreatePictureIndirect(const PICTDESC* description, REFIID iid, BOOL owns_handle, void** picture);

/// A marshaller that hands the very pointer to the other thread, for objects that any thread may call.
HRESULT CoCreateFreeThreadedMarshaler(IUnknown* outer, IUnknown** marshaller);

}  // extern "C"

namespace oxar {

inline constexpr double kFontSizeUnitsPerPoint = 10000;

inline CY ToFontSize(double points) {
    return {std::llround(points * kFontSizeUnitsPerPoint)};
}

constexpr double ToPoints(CY font_size) {
    return static_cast<double>(font_size.int64) / kFontSizeUnitsPerPoint;
}

}  // namespace oxar
