#include "suite/geodatabase/gdal_support.h"

#include <cpl_error.h>
#include <gdal.h>

#include <mutex>

#include "suite/geometry/proj_objects.h"

namespace oxar::suite {
namespace {

/// One line, without the statement that GDAL wraps around SQLite's complaints.
std::string Reason(std::string_view message) {
    constexpr std::string_view kAfterStatement = "):\n  ";
    if (const size_t end = message.rfind(kAfterStatement); end != message.npos) {
        message.remove_prefix(end + kAfterStatement.size());
    }
    return std::string(message.substr(0, message.find('\n')));
}

void KeepFirstFailure(CPLErr severity, CPLErrorNum, const char* message) {
    auto& failure = *static_cast<std::string*>(CPLGetErrorHandlerUserData());
    if (severity >= CE_Failure && failure.empty()) failure = Reason(message);
}

std::string Quote(std::string_view text, char quote) {
    std::string quoted(1, quote);
    for (const char c : text) quoted.append(c == quote ? 2 : 1, c);
    return quoted += quote;
}

}  // namespace

void StartGdal() {
    static std::once_flag started;
    std::call_once(started, [] {
        StartSqlite();
        GDALAllRegister();
    });
}

GdalMessages::GdalMessages() {
    CPLPushErrorHandlerEx(KeepFirstFailure, &failure_);
}

GdalMessages::~GdalMessages() {
    CPLPopErrorHandler();
}

std::string QuoteIdentifier(std::string_view name) {
    return Quote(name, '"');
}

std::string QuoteText(std::string_view text) {
    return Quote(text, '\'');
}

}  // namespace oxar::suite
