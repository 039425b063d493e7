/// Caches that are filled by hand, for the tests of the jobs that move tiles without drawing them.
#pragma once

#include <map>

#include "oxar/carto/cache_jobs.h"
#include "oxar/suite/server.h"
#include "oxar/suite/tiling_helpers.h"
#include "platform/quire/cache_utils.h"
#include "support/files.h"
#include "support/testing.h"

namespace oxar::test {

/// Level 0 is one tile over this square, and each level doubles the rows and columns.
inline constexpr WKSEnvelope kStoredExtent{0, 0, 1024, 1024};
inline constexpr int32_t kStoredLevels = 9;

inline BString TextOf(const std::filesystem::path& path) {
    return BString(path.u16string());
}

/// The bytes of every file under a folder, by relative path.
inline std::map<std::string, std::string> FilesUnder(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code absent;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, absent)) {
        if (entry.is_regular_file()) files[entry.path().lexically_relative(folder)] = ReadBytes(entry.path());
    }
    return files;
}

class StoredCache {
public:
    using Names = std::vector<std::string>;

    explicit StoredCache(std::filesystem::path path) : path_(std::move(path)) {}

    /// A packet size of 0 gives exploded storage.
    StoredCache& Describe(int32_t packet_size = 0, std::u16string_view format = u"PNG32") {
        const CacheDescription cache{Create<ITileCacheInfo>(CLSID_TileCacheInfo), MakeTileImageInfo(format),
                                     Storage(packet_size), Create<ICacheDatasetInfo>(CLSID_CacheDatasetInfo)};
        cache.scheme->SetSpatialReference(MakeSpatialReference(kWebMercatorCode));
        cache.scheme->SetOrigin(MakePoint({0, 1024}));
        AddHalvingLevels(cache.scheme, kStoredLevels, 4, 1);
        cache.dataset->SetExtent(MakeEnvelope(kStoredExtent));
        std::filesystem::create_directories(path_);
        EXPECT_OK(CacheUtils::WriteCacheConfiguration((path_ / "conf.xml").u16string(), cache));
        return *this;
    }

    static ComPtr<ICacheStorageInfo> Storage(int32_t packet_size) {
        return MakeCacheStorageInfo(packet_size > 0 ? oxarMapCacheCompact : oxarMapCacheExploded, packet_size);
    }

    CacheDescription Description() const {
        CacheDescription cache;
        EXPECT_OK(CacheUtils::ReadCacheConfiguration((path_ / "conf.xml").u16string(), cache));
        return cache;
    }

    /// Writes files such as "3/0/7.png". Without bytes, each holds its own name.
    void Put(const Names& names, const std::string& bytes = {}) const {
        for (const std::string& name : names) {
            std::filesystem::create_directories(File(name).parent_path());
            WriteBytes(File(name), bytes.empty() ? name : bytes);
        }
    }

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path File(const std::string& name) const { return path_ / "_alllayers" / name; }
    /// The tiles, without the journals and records of copies.
    std::map<std::string, std::string> Files() const {
        auto files = FilesUnder(path_ / "_alllayers");
        std::erase_if(files, [](const auto& file) { return file.first.starts_with(".merge-"); });
        return files;
    }

    Names FileNames() const { return NamesOf(Files()); }
    /// With the journals and records of copies.
    Names AllFileNames() const { return NamesOf(FilesUnder(path_ / "_alllayers")); }

    /// Points an exporter or a convertor at this cache, through a service over its parent folder.
    template <class Client>
    void ServeTo(const Client& client) const {
        const BString service = TextOf(path_);
        const auto connection = Create<IServerConnection>(CLSID_ServerConnection);
        EXPECT_OK(connection->Connect(BString(kLocalHost)));
        EXPECT_OK(Get(connection, &IServerConnection::GetObjectAdmin)
                      ->AddService(service, BString(kMapServiceType), TextOf(path_.parent_path())));
        client->SetHost(BString(kLocalHost));
        client->SetService(service);
        client->SetCacheName(TextOf(path_.filename()));
    }

private:
    static Names NamesOf(const std::map<std::string, std::string>& files) {
        Names names;
        for (const auto& file : files) names.push_back(file.first);
        return names;
    }

    std::filesystem::path path_;
};

inline int32_t ResultOf(IThreadedJob* job) {
    return Get(Get(job, &IThreadedJob::CreateResult), &IThreadedJobResult::GetValue);
}

/// The remaining jobs of a factory, each as "level:columns,rows".
template <class Job>
std::vector<std::string> BlocksOf(IUnknown* factory) {
    std::vector<std::string> blocks;
    const auto jobs = As<IEnumThreadedJobs>(factory);
    EXPECT_OK(jobs->ResetJobs());
    ComPtr<IThreadedJob> next;
    HRESULT result = S_OK;
    while ((result = jobs->NextJob(next.Put())) == S_OK) {
        const auto job = next.As<Job>();
        TileRange tiles;
        job->GetColumnRange(&tiles.first_column, &tiles.last_column);
        job->GetRowRange(&tiles.first_row, &tiles.last_row);
        blocks.push_back(ToUtf8(String::Format(u"%d:%d-%d,%d-%d", Get(job, &Job::GetLevel), tiles.first_column,
                                               tiles.last_column, tiles.first_row, tiles.last_row)));
    }
    EXPECT_RESULT(E_FAIL, result);
    return blocks;
}

}  // namespace oxar::test
