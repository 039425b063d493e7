/// What the jobs on tile caches share.
#pragma once

#include <array>

#include "framework/kx_clone.h"
#include "oxar/carto/cache_jobs.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/geometry.h"
#include "platform/kernos/streams.h"
#include "platform/quire/cache_utils.h"
#include "tilecache/server_session.h"

namespace oxar::carto {

/// The workspace in which status classes are written, from the user's settings; empty for none.
String ReadStatusWorkspace();

/// The body of a setter that refuses null.
template <class Interface>
HRESULT StoreRequired(ComPtr<Interface>& member, std::type_identity_t<Interface>* object) {
    return object ? Store(member, object) : E_INVALIDARG;
}

/// A job on one block of one level. `Face` extends IThreadedJob. The derived class does the work, configures the copy
/// that does it in a server, and saves its fields.
template <class Face>
class CacheJob
    : public Implements<KXClone, Face, Inherited<IThreadedJob>, IServerThreadedJob, IDocumentVersionSupport> {
public:
    using CacheJob::Implements::Implements;

    // IThreadedJob
    HRESULT SetRunnerValue(int32_t value) override { return Store(runner_value_, value); }

    HRESULT Execute(ITrackCancel* tracker) override {
        tile_count_ = 0;
        return Guarded([&] { return session_.Context() ? ExecuteInServer(tracker) : ExecuteHere(tracker); });
    }

    HRESULT CreateResult(IThreadedJobResult** result) override {
        OXAR_CLEAR_OUT(result);
        ComPtr<IThreadedJobResult> made;
        OXAR_RETURN_IF_FAILED(Create(CLSID_ThreadedJobResult, made));
        made->SetValue(tile_count_);
        return made.CopyTo(result);
    }

    /// A copy in a server is stopped only through the tracker that `Execute` was given.
    HRESULT Cancel() override {
        if (tracker_ && !address_.IsComplete()) tracker_->SetCancelled();
        return S_OK;
    }

    // What the two faces have in common.
    HRESULT SetColumnRange(int32_t first, int32_t last) override {
        block_.first_column = first;
        return Store(block_.last_column, last);
    }
    HRESULT SetRowRange(int32_t first, int32_t last) override {
        block_.first_row = first;
        return Store(block_.last_row, last);
    }
    HRESULT GetColumnRange(int32_t* first, int32_t* last) override {
        OXAR_RETURN_IF_FAILED(CopyOut(block_.first_column, first));
        return CopyOut(block_.last_column, last);
    }
    HRESULT GetRowRange(int32_t* first, int32_t* last) override {
        OXAR_RETURN_IF_FAILED(CopyOut(block_.first_row, first));
        return CopyOut(block_.last_row, last);
    }
    HRESULT SetLevel(int32_t level) override { return Store(level_, level); }
    HRESULT GetLevel(int32_t* level) override { return CopyOut(level_, level); }
    HRESULT GetCacheName(BSTR* name) override { return CopyOut(cache_name_, name); }
    HRESULT SetCacheName(BSTR name) override { return Store(cache_name_, name); }
    HRESULT GetTilingInfo(ITileCacheInfo** scheme) override { return scheme_.CopyTo(scheme); }
    HRESULT SetTilingInfo(ITileCacheInfo* scheme) override { return StoreRequired(scheme_, scheme); }

    // IServerThreadedJob
    HRESULT GetHost(BSTR* host) override { return CopyOut(address_.host, host); }
    HRESULT SetHost(BSTR host) override { return Store(address_.host, host); }
    HRESULT GetService(BSTR* service) override { return CopyOut(address_.service, service); }
    HRESULT SetService(BSTR service) override { return Store(address_.service, service); }
    HRESULT GetServerContext(IServerContext** context) override { return CopyOut(session_.Context(), context); }
    HRESULT GetContextStream(IStream** stream) override { return context_stream_.CopyTo(stream); }

    HRESULT ConnectToServer() override {
        session_.Close();
        if (address_.host.empty()) return E_PENDING;
        OXAR_RETURN_IF_FAILED(Guarded([&] { return session_.Open(address_); }));
        CoMarshalInterThreadInterfaceInStream(IServerContext::kIid, session_.Context(), context_stream_.Put());
        return S_OK;
    }

    HRESULT ReleaseServer() override {
        tracker_.Reset();
        session_.Close();
        return S_OK;
    }

    HRESULT GetCancelTracker(ITrackCancel** tracker) override {
        OXAR_CLEAR_OUT(tracker);
        if (!tracker_ && !session_.Context()) return E_PENDING;
        if (!tracker_) session_.CreateObject(u"oxarCarto.TrackCancel", tracker_);
        return tracker_.CopyTo(tracker);
    }

    // IDocumentVersionSupport
    HRESULT IsSupportedAtVersion(int32_t document_version, VARIANT_BOOL* supported) override {
        return CopyOut(KxStreamGetSaveVersion(std::max(document_version, 0), kStreamVersions) > 0, supported);
    }
    HRESULT GetSubstituteForVersion(int32_t, IUnknown** substitute) override {
        // There is no substitute; the caller is not left with an unset pointer.
        if (substitute) *substitute = nullptr;
        return S_OK;
    }

    // IPersistStream. Names and objects of any size leave no bound to give.
    HRESULT GetSizeMax(uint64_t* size) override {
        OXAR_CLEAR_OUT(size);
        return E_NOTIMPL;
    }

    HRESULT Save(IStream* stream, BOOL clear_dirty) override {
        if (!stream) return E_INVALIDARG;
        StreamWriter out(stream, clear_dirty);
        out.WriteVersion(kStreamVersions);
        out.Write(address_.host, address_.service);
        out.Write(block_.first_column, block_.last_column, block_.first_row, block_.last_row);
        WriteOwnFields(out);
        return out.Result();
    }

    HRESULT Load(IStream* stream) override {
        StreamReader in(stream);
        in.ReadVersion(kStreamVersions.back());
        in.Read(address_.host, address_.service);
        in.Read(block_.first_column, block_.last_column, block_.first_row, block_.last_row);
        ReadOwnFields(in);
        return in.Result();
    }

protected:
    virtual HRESULT ExecuteHere(ITrackCancel* tracker) = 0;
    virtual HRESULT ConfigureServerCopy(const ServerSession& server, Face& copy) const = 0;
    virtual void WriteOwnFields(StreamWriter& out) const = 0;
    virtual void ReadOwnFields(StreamReader& in) = 0;

    /// An object that lacks its field's interface leaves the field empty.
    template <class... Interfaces>
    static void ReadObjects(StreamReader& in, ComPtr<Interfaces>&... fields) {
        const auto read = [&]<class Interface>(ComPtr<Interface>& field) {
            const auto object = in.Get<ComPtr<IUnknown>>();
            if (in.Ok()) field = As<Interface>(object);
        };
        (read(fields), ...);
    }

    /// A status class whose name is `pattern` with the level, the first row and the first column. Null without a status
    /// workspace, or when it cannot be made: the work does not depend on it.
    ComPtr<IFeatureClass> CreateStatusClass(std::u16string_view pattern) const {
        ComPtr<IFeatureClass> status_class;
        if (status_workspace_.empty()) return status_class;
        const String name = String::Format(pattern, level_, block_.first_row, block_.first_column);
        const auto reference = Get(scheme_, &ITileCacheInfo::GetSpatialReference);
        CacheUtils::CreateOutputFeatureClass(status_workspace_, name, reference, status_class.Put());
        return status_class;
    }

    TileRange block_{0, 0, 0, 0};
    int32_t level_ = 0;
    String cache_name_;
    ComPtr<ITileCacheInfo> scheme_;
    /// The value of the job's result.
    int32_t tile_count_ = 0;

private:
    static constexpr std::array<int16_t, 5> kStreamVersions = {-1, -1, -1, -1, 1};

    HRESULT ExecuteInServer(ITrackCancel* tracker) {
        ComPtr<Face> copy;
        const String prog_id = String::Format(u"oxarCarto.%s", this->GetClassName());
        OXAR_RETURN_IF_FAILED(session_.CreateObject(prog_id.c_str(), copy));
        OXAR_RETURN_IF_FAILED(ConfigureServerCopy(session_, *copy));
        CoMarshalInterThreadInterfaceInStream(IThreadedJob::kIid, copy, remote_job_stream_.Put());

        ComPtr<IThreadedJobResult> result;
        OXAR_RETURN_IF_FAILED(copy->Execute(tracker));
        OXAR_RETURN_IF_FAILED(copy->CreateResult(result.Put()));
        tile_count_ = Get(result, &IThreadedJobResult::GetValue);
        session_.Context()->ReleaseContext();
        return S_OK;
    }

    int32_t runner_value_ = 0;
    const String status_workspace_ = ReadStatusWorkspace();
    ServiceAddress address_;
    ServerSession session_;
    ComPtr<ITrackCancel> tracker_;
    ComPtr<IStream> context_stream_;
    ComPtr<IStream> remote_job_stream_;
};

}  // namespace oxar::carto
