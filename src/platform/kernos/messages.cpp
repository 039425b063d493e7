/*
 * Writes log messages to one sink for the whole process and gathers error texts into the thread's
 * COM error information. Logging checks the level without a lock, then calls the sink under one.
 * An `ErrorCollectionHelper` takes the pending error information when it is made; errors are then
 * added with its prefix, and `SetErrorInfo` publishes them behind the earlier ones. Without that
 * call its destructor puts the earlier collection back.
 */
#include "platform/kernos/messages.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "oxar/com/interface_list.h"
#include "oxar/com/properties.h"
#include "platform/os/modules.h"

namespace oxar {
namespace {

int32_t ConfiguredLogLevel() {
    // Room for one character and the terminator: "7" gives 7, while for "12" the system answers
    // the 3 it needs, not 1, and the level is 0, as it is for an unset variable or a letter.
    WCHAR level[2] = {};
    const bool one_character = GetEnvironmentVariableW(u"OXAR_LOG_LEVEL", level, std::size(level)) == 1;
    return one_character && level[0] >= u'0' && level[0] <= u'9' ? level[0] - u'0' : 0;
}

void WriteToStandardError(const ServerLogger::Message& message) {
    String line = String::Format(u"[%d] %s %d: %s", message.level, message.source, message.number, message.text);
    if (message.elapsed_seconds) line += String::Format(u" (%.3f s)", *message.elapsed_seconds);
    std::fprintf(stderr, "%s\n", ToUtf8(line).c_str());
}

struct Log {
    std::atomic<int32_t> highest_level = ConfiguredLogLevel();
    std::mutex mutex;
    ServerLogger::Sink sink = WriteToStandardError;

    static Log& OfProcess() {
        static Log log;
        return log;
    }

    // The sink runs under the lock, so messages do not mix; it must not log at an enabled level or
    // call `SetSink`, for the mutex is not recursive.
    void Write(const ServerLogger::Message& message) {
        const std::lock_guard lock(mutex);
        sink(message);
    }
};

using Error = ErrorCollectionHelper::Error;

/// As plain error information it has the first error's origin and all descriptions, one to a line.
class ErrorCollection final : public CountedObject<IErrorInfo, IErrorCollection> {
public:
    // `errors` must not be empty, as `GetGUID` and `GetSource` read the first; `SetErrorInfo` sees
    // to that.
    explicit ErrorCollection(std::vector<Error> errors) : errors_(std::move(errors)) {}

    HRESULT GetGUID(GUID* interface_id) override { return CopyOut(errors_.front().iid, interface_id); }
    HRESULT GetSource(BSTR* source) override { return CopyOut(errors_.front().source, source); }
    HRESULT GetDescription(BSTR* description) override {
        String lines;
        for (const Error& error : errors_) lines += (lines.empty() ? u"" : u"\n") + error.description;
        return CopyOut(lines, description);
    }

    HRESULT GetErrorCount(int32_t* count) override { return CopyOut(static_cast<int32_t>(errors_.size()), count); }
    HRESULT GetErrorDescription(int32_t index, BSTR* description) override {
        OXAR_CLEAR_OUT(description);
        if (index < 0 || index >= std::ssize(errors_)) return E_INVALIDARG;
        return CopyOut(errors_[static_cast<size_t>(index)].description, description);
    }

private:
    std::vector<Error> errors_;
};

// `GetErrorInfo` also clears the thread's error information, so the same error is not met twice.
ComPtr<IErrorInfo> TakeErrorInfo() {
    ComPtr<IErrorInfo> taken;
    GetErrorInfo(0, taken.Put());
    return taken;
}

// Plain information is one error. A collection gives one for each description, all with the source
// and interface of the whole, since it tells those only once.
std::vector<Error> ErrorsOf(IErrorInfo* info) {
    if (!info) return {};
    const Error whole{Get(info, &IErrorInfo::GetDescription), Get(info, &IErrorInfo::GetSource),
                      Get(info, &IErrorInfo::GetGUID)};
    const auto collection = As<IErrorCollection>(info);
    if (!collection) return {whole};
    std::vector<Error> errors;
    for (int32_t index = 0; index < Get(collection, &IErrorCollection::GetErrorCount); ++index) {
        BString description;
        collection->GetErrorDescription(index, description.Put());
        errors.push_back({description, whole.source, whole.iid});
    }
    return errors;
}

}  // namespace

// An empty `sink` brings back standard error and the level of the environment, and `highest_level`
// is then ignored.
void ServerLogger::SetSink(int32_t highest_level, Sink sink) {
    Log& log = Log::OfProcess();
    const std::lock_guard lock(log.mutex);
    log.highest_level = sink ? highest_level : ConfiguredLogLevel();
    log.sink = sink ? std::move(sink) : WriteToStandardError;
}

bool ServerLogger::WillLog(int32_t level) const {
    return level <= Log::OfProcess().highest_level;
}

void ServerLogger::LogMessage(int32_t level, std::u16string_view source, int32_t number,
                              std::u16string_view text) const {
    if (WillLog(level)) Log::OfProcess().Write({level, source, number, std::nullopt, text});
}

void ServerLogger::LogMessage(int32_t level, std::u16string_view source, int32_t number, double elapsed_seconds,
                              std::u16string_view text) const {
    if (WillLog(level)) Log::OfProcess().Write({level, source, number, elapsed_seconds, text});
}

ErrorCollectionHelper::ErrorCollectionHelper(String prefix) : prefix_(std::move(prefix)), earlier_(TakeErrorInfo()) {
    // Anything but a collection is what some call left behind, and must not be taken for a new error.
    if (!Supports<IErrorCollection>(earlier_)) earlier_.Reset();
}

ErrorCollectionHelper::~ErrorCollectionHelper() {
    // Empty once `SetErrorInfo` has run, so the new collection is not overwritten.
    if (earlier_) ::SetErrorInfo(0, earlier_);
}

void ErrorCollectionHelper::AddError(HRESULT code, std::u16string_view description, std::u16string_view source,
                                     REFIID iid) {
    AddPrefixed({description.empty() ? String::Format(u"error 0x%08X", code) : String(description), source, iid});
}

void ErrorCollectionHelper::AddPrefixed(Error error) {
    // "Load" and "no file" become "Load no file"; no blank is added after an empty prefix or one
    // that ends in a blank.
    const bool needs_blank = !prefix_.empty() && !prefix_.ends_with(u' ');
    error.description.insert(0, needs_blank ? prefix_ + u' ' : prefix_);
    errors_.push_back(std::move(error));
}

// With A from before, B added and C left by a failed call, the result is A, B, C, and only B and C
// get the prefix now.
void ErrorCollectionHelper::SetErrorInfo() {
    for (Error& error : ErrorsOf(TakeErrorInfo())) AddPrefixed(std::move(error));
    if (errors_.empty()) AddPrefixed({u"failed without telling why"});
    std::vector<Error> all = ErrorsOf(earlier_);
    all.insert(all.end(), errors_.begin(), errors_.end());
    errors_.clear();
    earlier_.Reset();
    ::SetErrorInfo(0, Make<ErrorCollection>(std::move(all)));
}

int KxMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT style) {
    return MessageBoxW(owner, String(text).c_str(), String(caption).c_str(), style);
}

}  // namespace oxar
