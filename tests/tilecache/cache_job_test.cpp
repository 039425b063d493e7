/// What both kinds of job share: their streams and their stay in a server.
#include "oxar/suite/cancel.h"
#include "support/map_fixture.h"
#include "support/value_checks.h"
#include "tilecache/stored_cache.h"

namespace oxar::test {
namespace {

// Gives the first size bytes of the value as they lie in memory: on a little-endian machine
// Number(7, 2) is the two bytes 07 00. The pointer-and-length constructor is needed because most
// of these bytes are zero, and a plain C string would end at the first of them. A size above 4
// would read past the value.
std::string Number(int32_t value, size_t size = 4) {
    return {reinterpret_cast<const char*>(&value), size};
}

// A string of one letter as the jobs write it: a four-byte count of 1, then the letter as one
// UTF-16 unit, low byte first. Letter('h') is 01 00 00 00 68 00. The high byte is fixed at zero,
// so this serves ASCII letters only.
std::string Letter(char letter) {
    return Number(1) + letter + '\0';
}

/// Sets what both jobs begin their streams with, and gives those bytes.
template <class Job>
std::string SetCommonFields(const ComPtr<Job>& job) {
    // Host and service are reached through the second interface that both jobs have, hence the
    // casts.
    As<IServerThreadedJob>(job)->SetHost(BString(u"h"));
    As<IServerThreadedJob>(job)->SetService(BString(u"s"));
    job->SetColumnRange(2, 3);
    job->SetRowRange(4, 5);
    job->SetLevel(6);
    job->SetCacheName(BString(u"c"));
    // The stream starts with a two-byte version, 1. The level and the cache name are set above but
    // are not part of these bytes, since each kind of job writes them at its own place further on;
    // the callers add Number(6) and Letter('c') there.
    return Number(1, 2) + Letter('h') + Letter('s') + Number(2) + Number(3) + Number(4) + Number(5);
}

// The object's stream as a string, so that pieces can be joined and compared with +. A null object
// has a form too, and the tests use it for a setting that was not given.
std::string Saved(IUnknown* object) {
    const auto bytes = BytesOfObject(object);
    return {bytes.begin(), bytes.end()};
}

TEST(CacheJob, AnExporterJobSavesItsWorkButNotItsOptions) {
    const auto job = Create<IMapCacheExporterJob>(CLSID_MapCacheExporterJob);
    const std::string common = SetCommonFields(job);
    const auto envelope = MakeEnvelope({1, 2, 3, 4});
    const auto scheme = Create<ITileCacheInfo>(CLSID_TileCacheInfo);
    const auto image = MakeTileImageInfo(u"JPEG");
    const auto storage = StoredCache::Storage(16);
    const auto area = MakeRectangle({1, 2, 3, 4});
    job->SetMode(oxarCacheImport);
    // Any value of the flag is kept as it came: 7 is expected in the stream as Number(7, 2), not
    // turned into VARIANT_TRUE.
    job->SetSpareFlag(7);
    job->SetServerLevelPath(BString(u"a"));
    job->SetFolderLevelPath(BString(u"b"));
    job->SetAreaEnvelope(envelope);
    job->SetTilingInfo2(scheme);
    job->SetServerImageInfo(image);
    job->SetFolderStorageInfo(storage);
    job->SetAreaGeometry(area);
    // The refused null must leave the area that was set before, because the stream below still
    // ends with it.
    EXPECT_RESULT(E_INVALIDARG, job->SetAreaGeometry(nullptr));
    // A value other than the default of 100, so that a quality that did reach the stream or the
    // clone would be noticed.
    job.As<IMapCacheExporterJobImpl>()->SetJpegQuality(5);

    const std::string none = Saved(nullptr);
    // Pins the order of the fields, which saved jobs depend on. After the common part come level,
    // mode, flag, cache name, envelope and the two paths. The three empty places belong to
    // settings not made here: the first tiling scheme, then the folder's image description and the
    // server's storage description between the image and the storage that were set.
    EXPECT_EQ(SaveBytes(job), common + Number(6) + Number(1) + Number(7, 2) + Letter('c') + Saved(envelope) +
                                  Letter('a') + Letter('b') + none + Saved(scheme) + Saved(image) + none + none +
                                  Saved(storage) + Saved(area));
    ExpectBehavesAsValue(job);
    // The clone is back at 100 although the job itself was given 5.
    EXPECT_EQ(Get(CloneOf(job).As<IMapCacheExporterJobImpl>(), &IMapCacheExporterJobImpl::GetJpegQuality), 100);
}

TEST(CacheJob, AConversionJobSavesItsWork) {
    const auto job = Create<IConvertCacheStorageFormatJob>(CLSID_ConvertCacheStorageFormatJob);
    const std::string common = SetCommonFields(job);
    const auto envelope = MakeEnvelope({1, 2, 3, 4});
    job->SetPacketSize(9);
    job->SetDirection(CacheConversion::Decompress);
    job->SetTileFormat(BString(u"f"));
    job->SetExplodedFolder(BString(u"a"));
    job->SetCompactFolder(BString(u"b"));
    // Unlike the exporter's spare flag, this one is reduced to yes or no: 5 is expected below as
    // the single byte 1.
    job->SetDeletePass(5);
    job->SetArea(envelope);

    // Stops just before the area, so that the same beginning can be used again below with another
    // object in the area's place.
    const std::string before_area = common + Number(9) + Number(6) + Number(1) + Letter('f') + Letter('a') +
                                    Letter('b') + Number(1, 1) + Letter('c');
    // The null at the end stands for the tiling scheme, which was never set.
    EXPECT_EQ(SaveBytes(job), before_area + Saved(envelope) + Saved(nullptr));
    ExpectBehavesAsValue(job);

    // A point where an envelope belongs does not make loading fail; the job simply ends up without
    // an area, even though it had one before the load.
    EXPECT_OK(LoadBytes(job, before_area + Saved(MakePoint({1, 2})) + Saved(nullptr)));
    EXPECT_FALSE(Get(job, &IConvertCacheStorageFormatJob::GetArea));
}

/// Saved forms are the same: objects read back from a stream are not the objects that were saved.
bool SameSaved(IUnknown* one, IUnknown* other) {
    // Both must exist: two nulls have equal saved forms, so without the first two conditions a
    // getter that lost its object could pass for one that kept it.
    return one && other && Saved(one) == Saved(other);
}

TEST(CacheJob, HandsBackEverySettingBeforeAndAfterItsStream) {
    const auto exporter = Create<IMapCacheExporterJob>(CLSID_MapCacheExporterJob);
    const auto conversion = Create<IConvertCacheStorageFormatJob>(CLSID_ConvertCacheStorageFormatJob);
    SetCommonFields(exporter);
    SetCommonFields(conversion);
    const auto envelope = MakeEnvelope({1, 2, 3, 4});
    const auto scheme = Create<ITileCacheInfo>(CLSID_TileCacheInfo);
    const auto second_scheme = Create<ITileCacheInfo>(CLSID_TileCacheInfo);
    // Gives the second scheme a saved form of its own. With two equal schemes the checks below
    // could not tell whether the job had mixed up its two tiling settings. The images and storages
    // differ in pairs for the same reason.
    second_scheme->SetDpi(192);
    const auto server_image = MakeTileImageInfo(u"JPEG");
    const auto folder_image = MakeTileImageInfo(u"PNG");
    const auto server_storage = StoredCache::Storage(16);
    const auto folder_storage = StoredCache::Storage(32);
    const auto area = MakeRectangle({1, 2, 3, 4});

    using E = IMapCacheExporterJob;
    // The values of a fresh job are read before the setters run, and what is set afterwards
    // differs from them.
    EXPECT_EQ(Get(exporter, &E::GetMode), oxarCacheExport);
    EXPECT_EQ(Get(exporter, &E::GetSpareFlag), VARIANT_FALSE);
    EXPECT_EQ(Get(exporter, &E::GetTilingInfo), nullptr);
    exporter->SetMode(oxarCacheImport);
    exporter->SetSpareFlag(VARIANT_TRUE);
    EXPECT_OK(exporter->SetAreaEnvelope(envelope));
    EXPECT_OK(exporter->SetTilingInfo(scheme));
    EXPECT_OK(exporter->SetTilingInfo2(second_scheme));
    EXPECT_OK(exporter->SetServerImageInfo(server_image));
    EXPECT_OK(exporter->SetFolderImageInfo(folder_image));
    EXPECT_OK(exporter->SetServerStorageInfo(server_storage));
    EXPECT_OK(exporter->SetFolderStorageInfo(folder_storage));
    EXPECT_OK(exporter->SetAreaGeometry(area));
    const auto options = exporter.As<IMapCacheExporterJobImpl>();
    using O = IMapCacheExporterJobImpl;
    EXPECT_EQ(Get(options, &O::GetReplaceTiles), VARIANT_FALSE);
    EXPECT_EQ(Get(options, &O::GetSkipTileAreaTest), VARIANT_TRUE);
    EXPECT_EQ(Get(options, &O::GetRecompressJpeg), VARIANT_FALSE);
    options->SetReplaceTiles(VARIANT_TRUE);
    options->SetSkipTileAreaTest(VARIANT_FALSE);
    options->SetRecompressJpeg(VARIANT_TRUE);
    EXPECT_EQ(Get(options, &O::GetReplaceTiles), VARIANT_TRUE);
    EXPECT_EQ(Get(options, &O::GetSkipTileAreaTest), VARIANT_FALSE);
    EXPECT_EQ(Get(options, &O::GetRecompressJpeg), VARIANT_TRUE);

    using C = IConvertCacheStorageFormatJob;
    EXPECT_EQ(Get(conversion, &C::GetTileFormat), BString(u"PNG"));
    EXPECT_EQ(Get(conversion, &C::GetDirection), CacheConversion::Compress);
    EXPECT_EQ(Get(conversion, &C::GetDeletePass), VARIANT_FALSE);
    conversion->SetPacketSize(64);
    conversion->SetDeletePass(5);
    conversion->SetTileFormat(BString(u"JPEG"));
    conversion->SetDirection(CacheConversion::Decompress);
    EXPECT_OK(conversion->SetArea(envelope));
    EXPECT_OK(conversion->SetTilingInfo(scheme));
    // A refused null must not clear the scheme set on the line before; the last loop still expects
    // it.
    EXPECT_RESULT(E_INVALIDARG, conversion->SetTilingInfo(nullptr));

    const auto exporter_copy = Create<E>(CLSID_MapCacheExporterJob);
    const auto conversion_copy = Create<C>(CLSID_ConvertCacheStorageFormatJob);
    ASSERT_OK(LoadBytes(exporter_copy, SaveBytes(exporter)));
    ASSERT_OK(LoadBytes(conversion_copy, SaveBytes(conversion)));
    // One set of checks runs on the original and on the copy read from its stream, so a setting
    // that is lost shows up either in the setter or in the stream.
    for (const auto& job : {exporter, exporter_copy}) {
        const auto served = job.As<IServerThreadedJob>();
        EXPECT_EQ(Get(served, &IServerThreadedJob::GetHost), BString(u"h"));
        EXPECT_EQ(Get(served, &IServerThreadedJob::GetService), BString(u"s"));
        EXPECT_EQ(Get(job, &E::GetCacheName), BString(u"c"));
        EXPECT_EQ(Get(job, &E::GetLevel), 6);
        EXPECT_EQ(Get(job, &E::GetMode), oxarCacheImport);
        EXPECT_EQ(Get(job, &E::GetSpareFlag), VARIANT_TRUE);
        EXPECT_TRUE(SameSaved(Get(job, &E::GetAreaEnvelope), envelope));
        EXPECT_TRUE(SameSaved(Get(job, &E::GetTilingInfo), scheme));
        EXPECT_TRUE(SameSaved(Get(job, &E::GetTilingInfo2), second_scheme));
        // The counterpart of the check before it: proves that the comparison does tell the two
        // schemes apart.
        EXPECT_FALSE(SameSaved(Get(job, &E::GetTilingInfo2), scheme));
        EXPECT_TRUE(SameSaved(Get(job, &E::GetServerImageInfo), server_image));
        EXPECT_TRUE(SameSaved(Get(job, &E::GetFolderImageInfo), folder_image));
        EXPECT_TRUE(SameSaved(Get(job, &E::GetServerStorageInfo), server_storage));
        EXPECT_TRUE(SameSaved(Get(job, &E::GetFolderStorageInfo), folder_storage));
        EXPECT_FALSE(SameSaved(Get(job, &E::GetFolderStorageInfo), server_storage));
        EXPECT_TRUE(SameSaved(Get(job, &E::GetAreaGeometry), area));
    }
    // The options stay with the job that they were given to.
    EXPECT_EQ(Get(exporter_copy.As<O>(), &O::GetReplaceTiles), VARIANT_FALSE);
    EXPECT_EQ(Get(exporter_copy.As<O>(), &O::GetSkipTileAreaTest), VARIANT_TRUE);
    EXPECT_EQ(Get(exporter_copy.As<O>(), &O::GetRecompressJpeg), VARIANT_FALSE);
    for (const auto& job : {conversion, conversion_copy}) {
        EXPECT_EQ(Get(job, &C::GetCacheName), BString(u"c"));
        EXPECT_EQ(Get(job, &C::GetPacketSize), 64);
        // 5 was set; the getter answers with VARIANT_TRUE, before and after the stream.
        EXPECT_EQ(Get(job, &C::GetDeletePass), VARIANT_TRUE);
        EXPECT_EQ(Get(job, &C::GetTileFormat), BString(u"JPEG"));
        EXPECT_EQ(Get(job, &C::GetDirection), CacheConversion::Decompress);
        EXPECT_TRUE(SameSaved(Get(job, &C::GetArea), envelope));
        EXPECT_TRUE(SameSaved(Get(job, &C::GetTilingInfo), scheme));
    }
}

// Creates a new job of the class given by the parameter for each test and holds it only by the
// interface that both kinds share, so whatever is tested here must be true of both.
class EitherCacheJob : public testing::TestWithParam<CLSID> {
protected:
    const ComPtr<IThreadedJob> job_ = Create<IThreadedJob>(GetParam());
};

TEST_P(EitherCacheJob, KnowsOneStreamVersionAndNoOldDocuments) {
    const auto support = job_.As<IDocumentVersionSupport>();
    EXPECT_FALSE(Get(support, &IDocumentVersionSupport::IsSupportedAtVersion, 3));
    EXPECT_TRUE(Get(support, &IDocumentVersionSupport::IsSupportedAtVersion, 4));

    const auto bytes = Create<IMemoryBlobStream>(CLSID_MemoryBlobStream);
    ComPtr<IObjectStream> old_document;
    // A stream that belongs to a document of version 3, the one the job has just declared
    // unsupported. Saving must fail before anything is written, so that no half-written job stays
    // in the document.
    ASSERT_OK(CreateDocumentStream(bytes, 3, {}, old_document.Put()));
    EXPECT_RESULT(E_FAIL, job_.As<IPersistStream>()->Save(old_document, FALSE));
    EXPECT_EQ(Get(bytes, &IMemoryBlobStream::GetSize), 0U);
    // Swaps the two version bytes at the front for 2 and leaves the rest of a good stream alone,
    // so that the version is the only reason to refuse it.
    EXPECT_RESULT(E_FAIL, LoadBytes(job_, Number(2, 2) + SaveBytes(job_).substr(2)));
    EXPECT_RESULT(E_INVALIDARG, job_.As<IPersistStream>()->Save(nullptr, FALSE));
    EXPECT_RESULT(E_POINTER, job_.As<IPersistStream>()->Load(nullptr));

    // Neither answer leaves the caller with a value that was never set.
    IUnknown* substitute = job_.Get();
    // The pointer starts as the job, not as null; a call that succeeded without writing its result
    // would be seen.
    EXPECT_OK(support->GetSubstituteForVersion(3, &substitute));
    EXPECT_EQ(substitute, nullptr);
    uint64_t size = 1;
    EXPECT_RESULT(E_NOTIMPL, job_.As<IPersistStream>()->GetSizeMax(&size));
    EXPECT_EQ(size, 0U);
}

TEST_P(EitherCacheJob, HasAContextAndATrackerOnlyWhileConnected) {
    const auto served = job_.As<IServerThreadedJob>();
    ComPtr<ITrackCancel> tracker;
    // Order matters throughout this test: without a connection a job can neither run nor give a
    // tracker, and without a host and a service it cannot connect.
    EXPECT_RESULT(E_FAIL, job_->Execute(nullptr));
    EXPECT_RESULT(E_PENDING, served->ConnectToServer());
    EXPECT_RESULT(E_PENDING, served->GetCancelTracker(tracker.Put()));

    const auto convertor = Create<IMapCacheStorageFormatConvertor>(CLSID_MapCacheStorageFormatConvertor);
    // The convertor serves only to get a service name that belongs to the stored cache; the job
    // itself connects to it.
    StoredCache("/caches/world").ServeTo(convertor);
    served->SetHost(BString(kLocalHost));
    served->SetService(Get(convertor, &IMapCacheStorageFormatConvertor::GetService));
    ASSERT_OK(served->ConnectToServer());
    ComPtr<IServerContext> context;
    // Unmarshalling the job's context stream within the process must lead to the very context that
    // the job holds, not to a second one.
    ASSERT_OK(CoUnmarshalInterface(Get(served, &IServerThreadedJob::GetContextStream), IServerContext::kIid,
                                   context.PutVoid()));
    EXPECT_TRUE(SameObject(context, Get(served, &IServerThreadedJob::GetServerContext)));
    ASSERT_OK(served->GetCancelTracker(tracker.Put()));
    EXPECT_FALSE(IsCancelled(tracker));
    // Taking the service name away after connecting must not cut the connection: Cancel still has
    // to reach the tracker obtained earlier.
    served->SetService(nullptr);
    EXPECT_OK(job_->Cancel());
    EXPECT_TRUE(IsCancelled(tracker));

    EXPECT_OK(served->ReleaseServer());
    // The test still holds the context, but releasing the server has emptied it, so nobody can go
    // on using the server through an old context.
    EXPECT_FALSE(Get(context, &IServerContext::GetServerObject));
    EXPECT_RESULT(E_PENDING, served->GetCancelTracker(tracker.Put()));
}

// The names are chosen by index, so their order must follow that of the values.
INSTANTIATE_TEST_SUITE_P(, EitherCacheJob,
                         testing::Values(CLSID_MapCacheExporterJob, CLSID_ConvertCacheStorageFormatJob),
                         [](const auto& job) { return job.index == 0 ? "Exporter" : "Conversion"; });

}  // namespace
}  // namespace oxar::test
