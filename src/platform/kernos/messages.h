/// Telling people what happened: the log, error information and message boxes.
#pragma once

#include <functional>
#include <optional>

#include "oxar/com/errors.h"
#include "platform/kernos/string.h"
#include "platform/os/windows.h"

namespace oxar {

/// The process's log. Levels run from 1 (errors) to 5 (details). It is silent unless the environment variable
/// OXAR_LOG_LEVEL names the highest level to write to standard error, or a sink is set.
class ServerLogger {
public:
    struct Message {
        int32_t level = 0;
        String source;
        int32_t number = 0;
        std::optional<double> elapsed_seconds;
        String text;
    };
    using Sink = std::function<void(const Message&)>;

    /// Sends the messages up to a level to `sink`, one at a time, from any thread. An empty sink restores the default.
    static void SetSink(int32_t highest_level, Sink sink);

    bool WillLog(int32_t level) const;
    void LogMessage(int32_t level, std::u16string_view source, int32_t number, std::u16string_view text) const;
    void LogMessage(int32_t level, std::u16string_view source, int32_t number, double elapsed_seconds,
                    std::u16string_view text) const;
};

/// Gathers errors under a prefix, such as the name of the layer that is being drawn.
///
/// Errors that were gathered earlier are lifted off the thread while the helper lives, out of the way of the calls
/// that it watches, and are put back with the new ones. So a draw ends with one entry for each layer that failed.
class ErrorCollectionHelper {
public:
    explicit ErrorCollectionHelper(String prefix);
    ErrorCollectionHelper(const ErrorCollectionHelper&) = delete;
    ErrorCollectionHelper& operator=(const ErrorCollectionHelper&) = delete;
    ~ErrorCollectionHelper();

    void AddError(HRESULT code, std::u16string_view description, std::u16string_view source = {},
                  REFIID iid = IErrorInfo::kIid);

    /// Takes in the thread's present error information too, and leaves one `IErrorCollection` of everything there.
    void SetErrorInfo();

    struct Error {
        String description;
        String source = {};
        IID iid = IErrorInfo::kIid;
    };

private:
    void AddPrefixed(Error error);

    String prefix_;
    ComPtr<IErrorInfo> earlier_;
    std::vector<Error> errors_;
};

/// A message box. On Linux it never waits for an answer.
int KxMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT style = MB_OK);

}  // namespace oxar
