// "conf.xml": one element with a flat list of values.
#include "platform/quire/cache_utils.h"

#include <cmath>

#include "oxar/com/errors.h"
#include "oxar/suite/tiling_helpers.h"
#include "oxar/suite/xml.h"
#include "platform/kernos/xml.h"

namespace oxar::CacheUtils {
namespace {

constexpr std::u16string_view kTypeName = u"TileCache";
// These words are what the Storage value may hold. ReadValues fails on any other, so changing one
// makes files already written unreadable.
constexpr std::u16string_view kCompact = u"compact";
constexpr std::u16string_view kExploded = u"exploded";

// Flattens the levels into the one list by putting the place of the level into its key: place 2
// and "Scale" give "Level2Scale". The number is the place in the scheme's list and not the level's
// identifier, which is a value of its own under "Id".
String LevelKey(int32_t level, std::u16string_view value) {
    return String::Format(u"Level%d%s", level, value);
}

/// The values of the element. The first failure stays, and later calls do no harm.
class Values {
public:
    explicit Values(IXMLData* data) : data_(data) {}

    HRESULT Result() const { return result_; }
    // Only failures are kept, so a call that ends with S_FALSE leaves the result at S_OK.
    void Check(HRESULT result) {
        if (SUCCEEDED(result_) && FAILED(result)) result_ = result;
    }

    // Integers passed by the callers arrive here too, as double holds every int32_t exactly.
    void Put(std::u16string_view key, double number) { Check(data_->WriteDouble(BString(key), number)); }
    void Put(std::u16string_view key, std::u16string_view text) {
        Check(data_->WriteString(BString(key), BString(text)));
    }

    // Asks without recording a failure, which is how the readers treat a value as optional.
    bool Has(std::u16string_view key) const { return IndexOf(key) >= 0; }

    BString Text(std::u16string_view key) {
        BString text;
        Check(data_->ReadString(IndexOf(key), text.Put()));
        return text;
    }

    // NaN and infinity count as failures even when the read itself succeeded. The number is
    // returned all the same, so a caller must go by Result before keeping anything made from it.
    double Number(std::u16string_view key) {
        double number = 0;
        Check(data_->ReadDouble(IndexOf(key), &number));
        Check(std::isfinite(number) ? S_OK : E_FAIL);
        return number;
    }

    // The range is tested before the cast, because casting a double that does not fit an int32_t
    // is undefined. A fraction is cut off: 256.7 gives 256, while -1 fails. After any earlier
    // failure the answer is 0, even if this number is good, so a loop over a count does not start
    // on a broken description.
    int32_t Count(std::u16string_view key) {
        const double number = Number(key);
        Check(number >= 0 && number <= INT32_MAX ? S_OK : E_FAIL);
        return SUCCEEDED(result_) ? static_cast<int32_t>(number) : 0;
    }

private:
    int32_t IndexOf(std::u16string_view key) const { return Get(data_, &IXMLData::Find, BString(key)); }

    // Not owned: the ComPtr in the function that makes this object has to outlive it.
    IXMLData* data_;
    HRESULT result_ = S_OK;
};

void WriteReference(Values& out, ISpatialReference* reference) {
    const BString text = Get(reference, &ISpatialReference::GetWellKnownText);
    if (text.IsEmpty()) return;
    const int32_t code = Get(reference, &ISpatialReference::GetFactoryCode);
    // The short form is used only if the reference built from the code has exactly the same text.
    // A reference that carries code 3857 but differs in its definition is therefore written out in
    // full, where "EPSG:3857" would lose the difference.
    const bool catalogued =
        code != 0 && Get(MakeSpatialReference(code), &ISpatialReference::GetWellKnownText).View() == text.View();
    out.Put(u"SpatialReference", catalogued ? String::Format(u"EPSG:%d", code) : String(text));
}

void WriteScheme(Values& out, ITileCacheInfo* scheme) {
    WriteReference(out, Get(scheme, &ITileCacheInfo::GetSpatialReference));
    // A scheme without an origin writes neither value, and ReadScheme then sets none. GetTileGrid
    // takes the corner of a fallback geometry for such a scheme.
    if (const auto origin = Get(scheme, &ITileCacheInfo::GetOrigin)) {
        out.Put(u"OriginX", CoordsOf(origin).X);
        out.Put(u"OriginY", CoordsOf(origin).Y);
    }
    out.Put(u"TileWidth", Get(scheme, &ITileCacheInfo::GetTileWidth));
    out.Put(u"TileHeight", Get(scheme, &ITileCacheInfo::GetTileHeight));
    out.Put(u"DotsPerInch", Get(scheme, &ITileCacheInfo::GetDpi));

    const auto levels = Get(scheme, &ITileCacheInfo::GetLevelInfos);
    const int32_t count = Get(levels, &ILevelInfos::GetCount);
    // Tells ReadScheme how far to look for level keys: a count of 3 stands for the keys of places
    // 0 to 2.
    out.Put(u"LevelCount", count);
    for (int32_t i = 0; i < count; ++i) {
        const auto level = Get(levels, &ILevelInfos::GetItem, i);
        out.Put(LevelKey(i, u"Id"), Get(level, &ILevelInfo::GetLevelId));
        out.Put(LevelKey(i, u"Scale"), Get(level, &ILevelInfo::GetScale));
        out.Put(LevelKey(i, u"Resolution"), Get(level, &ILevelInfo::GetResolution));
    }
}

void ReadScheme(Values& in, ITileCacheInfo* scheme) {
    if (in.Has(u"SpatialReference")) {
        const auto reference = Get(Create<ISpatialReferenceFactory>(CLSID_SpatialReferenceFactory),
                                   &ISpatialReferenceFactory::CreateFromText, in.Text(u"SpatialReference"));
        // A reference that is named but cannot be made fails the whole read, so the scheme is not
        // taken for one that has no reference.
        in.Check(reference ? scheme->SetSpatialReference(reference) : E_FAIL);
    }
    // OriginX stands for the pair: once it is there, OriginY is read without asking.
    if (in.Has(u"OriginX")) in.Check(scheme->SetOrigin(MakePoint({in.Number(u"OriginX"), in.Number(u"OriginY")})));
    in.Check(scheme->SetTileWidth(in.Count(u"TileWidth")));
    in.Check(scheme->SetTileHeight(in.Count(u"TileHeight")));
    in.Check(scheme->SetDpi(in.Count(u"DotsPerInch")));

    // This is 0 if anything before it failed, and the loop also ends at the first level that
    // fails, so a large count is not walked to its end once a value cannot be read.
    const int32_t count = in.Count(u"LevelCount");
    // A description written before levels had their own identifiers numbers them by their places.
    for (int32_t i = 0; i < count && SUCCEEDED(in.Result()); ++i) {
        const int32_t id = in.Has(LevelKey(i, u"Id")) ? in.Count(LevelKey(i, u"Id")) : i;
        in.Check(scheme->AddLevelWithId(id, in.Number(LevelKey(i, u"Scale")), in.Number(LevelKey(i, u"Resolution"))));
    }
}

void WriteValues(Values& out, const CacheDescription& cache) {
    out.Put(u"Format", Get(cache.image, &ITileImageInfo::GetFormat).View());
    out.Put(u"CompressionQuality", Get(cache.image, &ITileImageInfo::GetCompressionQuality));
    // Stored as 1 or 0 because VARIANT_TRUE is -1, which Count would refuse on reading.
    out.Put(u"Antialiasing", Get(cache.image, &ITileImageInfo::GetAntialiasing) ? 1 : 0);
    out.Put(u"Storage",
            Get(cache.storage, &ICacheStorageInfo::GetStorageFormat) == oxarMapCacheCompact ? kCompact : kExploded);
    out.Put(u"PacketSize", Get(cache.storage, &ICacheStorageInfo::GetPacketSize));
    // An empty extent writes none of the four bounds. ReadValues takes XMin as the sign for all of
    // them, so they must be written together or not at all.
    if (const WKSEnvelope extent = BoundsOf(Get(cache.dataset, &ICacheDatasetInfo::GetExtent)); !extent.IsEmpty()) {
        out.Put(u"XMin", extent.XMin);
        out.Put(u"YMin", extent.YMin);
        out.Put(u"XMax", extent.XMax);
        out.Put(u"YMax", extent.YMax);
    }
    WriteScheme(out, cache.scheme);
}

void ReadValues(Values& in, const CacheDescription& cache) {
    // The scheme has to come first, since the extent below is made with the spatial reference that
    // this call puts into it.
    ReadScheme(in, cache.scheme);
    in.Check(cache.image->SetFormat(in.Text(u"Format")));
    in.Check(cache.image->SetCompressionQuality(in.Count(u"CompressionQuality")));
    in.Check(cache.image->SetAntialiasing(ToVariantBool(in.Count(u"Antialiasing") != 0)));

    const BString storage = in.Text(u"Storage");
    // Without this check an unknown word would pass as exploded in the next call, which only
    // compares with the compact one.
    in.Check(storage.View() == kCompact || storage.View() == kExploded ? S_OK : E_FAIL);
    in.Check(cache.storage->SetStorageFormat(storage.View() == kCompact ? oxarMapCacheCompact : oxarMapCacheExploded));
    in.Check(cache.storage->SetPacketSize(in.Count(u"PacketSize")));
    if (in.Has(u"XMin")) {
        const WKSEnvelope extent{in.Number(u"XMin"), in.Number(u"YMin"), in.Number(u"XMax"), in.Number(u"YMax")};
        in.Check(
            cache.dataset->SetExtent(MakeEnvelope(extent, Get(cache.scheme, &ITileCacheInfo::GetSpatialReference))));
    }
}

}  // namespace

// Fills a fresh set of objects and hands them over only when every value was read, so a failure on
// the way leaves the caller's description as it was.
HRESULT ReadCacheConfiguration(const String& path, CacheDescription& description) {
    std::vector<BYTE> bytes;
    OXAR_RETURN_IF_FAILED(File::ReadAll(path, bytes));
    const auto data = Create<IXMLData>(CLSID_XMLData);
    CacheDescription read{Create<ITileCacheInfo>(CLSID_TileCacheInfo), Create<ITileImageInfo>(CLSID_TileImageInfo),
                          Create<ICacheStorageInfo>(CLSID_CacheStorageInfo),
                          Create<ICacheDatasetInfo>(CLSID_CacheDatasetInfo)};
    if (!data || !read.scheme || !read.image || !read.storage || !read.dataset) return E_FAIL;

    Values in(data);
    in.Check(data->LoadFromText(BString(ToUtf16(std::string(bytes.begin(), bytes.end())))));
    // Runs even if the text could not be loaded: the first failure is kept in the values, and what
    // was read is dropped below.
    ReadValues(in, read);
    // Whatever failed, the caller gets E_FAIL with the path in the message; the code of the first
    // failure is not passed on.
    if (FAILED(in.Result())) return ReportError(E_FAIL, path + u" does not describe a tile cache");
    return Store(description, std::move(read));
}

// Builds the whole text in memory and touches the file only after every step has succeeded, so a
// value that cannot be written leaves an existing file alone.
HRESULT WriteCacheConfiguration(const String& path, const CacheDescription& description) {
    if (!description.scheme || !description.image || !description.storage) return E_FAIL;
    ComPtr<IXMLData> data;
    OXAR_RETURN_IF_FAILED(Create(CLSID_XMLData, data));
    Values out(data);
    out.Check(data->SetTypeName(BString(kTypeName)));
    out.Check(data->SetNamespace(BString(kXmlNamespace)));
    WriteValues(out, description);
    BString xml;
    out.Check(data->SaveToText(xml.Put()));
    OXAR_RETURN_IF_FAILED(out.Result());
    const std::string text = ToUtf8(xml.View());
    // The bytes passed here point into the local text, which must live until the call returns.
    return File::ReplaceAll(path, {reinterpret_cast<const BYTE*>(text.data()), text.size()});
}

// The context is not used; the result is that of ReadCacheConfiguration.
HRESULT ReadCacheConfigurationInSOC(IUnknown* /*context*/, const String& path, CacheDescription& description) {
    return ReadCacheConfiguration(path, description);
}

// Copies the description only, not the tiles. Everything is taken over from the source except the
// storage format and the packet size, which the arguments replace in memory before the target is
// written.
HRESULT CopyCacheInfoInSOC(IUnknown* context, const String& source_folder, const String& target_folder,
                           oxarMapCacheStorageFormat format, int32_t packet_size) {
    CacheDescription description;
    OXAR_RETURN_IF_FAILED(
        ReadCacheConfigurationInSOC(context, FileSystemPath(source_folder) / kConfigurationFile, description));
    OXAR_RETURN_IF_FAILED(description.storage->SetStorageFormat(format));
    OXAR_RETURN_IF_FAILED(description.storage->SetPacketSize(packet_size));
    File::CreateDirectoryW(target_folder);
    return WriteCacheConfiguration(FileSystemPath(target_folder) / kConfigurationFile, description);
}

}  // namespace oxar::CacheUtils
