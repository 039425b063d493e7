/// Work that is cut into pieces and done on several threads: jobs with their runner, commands with their commander.
#pragma once

#include "oxar/com/persistence.h"

namespace oxar {

struct IPropertySet;
struct IServerContext;
struct ITrackCancel;

/// What a job has to tell.
struct IThreadedJobResult : IUnknown {
    OXAR_INTERFACE_ID("A82A4CE7-B15C-4911-93C1-3C4CC693D4A0");

    virtual HRESULT GetValue(int32_t* value) = 0;  // 3
    virtual HRESULT SetValue(int32_t value) = 0;   // 4
};

/// One piece of work, which one thread at a time may touch.
struct IThreadedJob : IUnknown {
    OXAR_INTERFACE_ID("8AA5971D-C916-41D1-B94D-C359F4FECF40");

    /// Our runner gives the job's number, counted from 1.
    virtual HRESULT SetRunnerValue(int32_t value) = 0;  // 3
    /// S_FALSE when the job finished but had to leave something out; E_ABORT when the tracker, if any, said stop.
    virtual HRESULT Execute(ITrackCancel* tracker) = 0;             // 4
    virtual HRESULT CreateResult(IThreadedJobResult** result) = 0;  // 5
    virtual HRESULT Cancel() = 0;                                   // 6
};

/// A job that can do its work inside a map service. It is in server mode when it has both names.
struct IServerThreadedJob : IUnknown {
    OXAR_INTERFACE_ID("76A9FBB1-4750-423A-827D-AB65B2E63CE7");

    virtual HRESULT GetHost(BSTR* host) = 0;        // 3
    virtual HRESULT SetHost(BSTR host) = 0;         // 4
    virtual HRESULT GetService(BSTR* service) = 0;  // 5
    virtual HRESULT SetService(BSTR service) = 0;   // 6
    /// The runner calls these two before and after the execution. E_PENDING without a host.
    virtual HRESULT ConnectToServer() = 0;                           // 7
    virtual HRESULT ReleaseServer() = 0;                             // 8
    virtual HRESULT GetServerContext(IServerContext** context) = 0;  // 9
    /// A tracker that lives in the server context; E_PENDING without a context.
    virtual HRESULT GetCancelTracker(ITrackCancel** tracker) = 0;  // 10
    /// The context, marshalled for another thread.
    virtual HRESULT GetContextStream(IStream** stream) = 0;  // 11
};

/// Makes jobs as they are asked for.
struct IEnumThreadedJobs : IUnknown {
    OXAR_INTERFACE_ID("FE82A93B-8EB2-47EB-801F-48B11F49BD38");

    /// The end is E_FAIL, not S_FALSE.
    virtual HRESULT NextJob(IThreadedJob** job) = 0;  // 3
    virtual HRESULT ResetJobs() = 0;                  // 4
};

/// The failure limit with which all the work is tried, however much of it fails.
inline constexpr int32_t kNoFailureLimit = -1;

/// Executes jobs on threads of its own. A job that can be saved is saved, and loaded again on its worker, so that
/// workers share no objects.
struct IThreadedJobRunner : IUnknown {
    OXAR_INTERFACE_ID("3DA11522-7501-4E66-8B16-EAC756CA372A");

    /// Returns when all is done, with the first failure. The error information then answers IErrorCollection, which
    /// lists every failed job. The enumerator and `tracker` (an ITrackCancel or null) are called on this thread only.
    virtual HRESULT Run(IEnumThreadedJobs* jobs, int32_t worker_count, IUnknown* tracker) = 0;  // 3
    OXAR_UNUSED_SLOTS(4, 6);
    /// What the values of the jobs' results are expected to add up to, for the tracker's progressor.
    virtual HRESULT SetTileCount(int32_t count) = 0;  // 7
    OXAR_UNUSED_SLOTS(8, 12);
    /// When more jobs than this have failed, no further one is started.
    virtual HRESULT SetFailureLimit(int32_t count) = 0;  // 13
};

/// A named request with its arguments.
struct IRasterCommand : IUnknown {
    OXAR_INTERFACE_ID("7015C99D-2F08-44F9-88F0-8F85A766CB2B");

    virtual HRESULT Initialize(BSTR name, int32_t number, IPropertySet* arguments) = 0;  // 3
    virtual HRESULT GetName(BSTR* name) = 0;                                             // 4
    virtual HRESULT GetNumber(int32_t* number) = 0;                                      // 5
    virtual HRESULT GetArguments(IPropertySet** arguments) = 0;                          // 6
};

/// The command that builds a part of one level of a cache whose description is on disk, and its arguments.
namespace build_command {

inline constexpr const WCHAR* kName = u"BuildMapCache";
inline constexpr const WCHAR* kMap = u"Map";
inline constexpr const WCHAR* kLevel = u"Level";
/// An `oxarMapCacheUpdateMode`.
inline constexpr const WCHAR* kMode = u"Mode";
inline constexpr const WCHAR* kCachePath = u"CachePath";
/// The file of a saved map, which serves when no map is given.
inline constexpr const WCHAR* kMapPath = u"MSDPath";
/// Optional: an envelope beyond which no tile is made, in place of the extent in the cache's description.
inline constexpr const WCHAR* kExtent = u"Extent";
inline constexpr const WCHAR* kGeometry = u"Geometry";

}  // namespace build_command

/// Makes commands as they are asked for.
struct IRasterCommands : IUnknown {
    OXAR_INTERFACE_ID("80729C30-3E01-4B32-8075-55C1CC4AB070");

    /// S_FALSE at the end.
    virtual HRESULT NextCommand(IRasterCommand** command) = 0;  // 3
};

/// How a command ended.
struct ICommandResult : IUnknown {
    OXAR_INTERFACE_ID("B77F1636-1677-4C72-A0D5-71EE8217CD16");

    OXAR_UNUSED_SLOTS(3, 4);
    virtual HRESULT GetCode(HRESULT* code) = 0;  // 5
};

/// The results of commands, in the order in which they ended.
struct IEnumCommandResults : IUnknown {
    OXAR_INTERFACE_ID("ACF14B69-9180-4861-A4E2-D12973AA6CB3");

    /// S_FALSE at the end.
    virtual HRESULT Next(ICommandResult** result) = 0;  // 3
    virtual HRESULT Reset() = 0;                        // 4
};

/// Executes commands on threads of its own. Each has its own copy of the map, with its own data connections, and
/// keeps it from one execution to the next.
struct IMultithreadedCommander : IUnknown {
    OXAR_INTERFACE_ID("8DE4C173-F416-463E-A89D-CFDBEE37C3CA");

    /// There is always at least one worker.
    virtual HRESULT SetWorkerCount(int32_t count) = 0;  // 3
    /// Ends the workers, as the commander's last release does.
    virtual HRESULT Stop() = 0;  // 4
    /// When more commands than this have failed, no further one is started.
    virtual HRESULT SetFailureLimit(int32_t count) = 0;  // 5
    OXAR_UNUSED_SLOTS(6, 7);
    /// Returns when all is done; S_FALSE when the tracker said stop. Failed commands show in the results and in the
    /// error information. `commands` and `tracker` (or null) are called on this thread only.
    virtual HRESULT Execute(IRasterCommands* commands, ITrackCancel* tracker, IEnumCommandResults** results) = 0;  // 8
};

inline constexpr CLSID CLSID_ThreadedJobResult = ParseGuid("71FDC0A2-143F-4971-83E0-FE623740FBDA");
inline constexpr CLSID CLSID_ThreadedJobRunner = ParseGuid("50DCFE84-B04E-41F9-B595-13DFA3AD5FDE");
inline constexpr CLSID CLSID_RasterCommand = ParseGuid("069189E3-29F5-4F06-B1DB-89FC4A56C731");
inline constexpr CLSID CLSID_MultithreadedCommander = ParseGuid("3E87F222-DDF3-4E4B-8863-D9267671A07B");

}  // namespace oxar
