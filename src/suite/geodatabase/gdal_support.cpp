#include "suite/geodatabase/gdal_support.h"

#include <cpl_error.h>
#include <gdal.h>

#include <atomic>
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

/// Once the disk is full, a write fails, SQLite undoes the transaction, and the failures that follow speak of that.
std::atomic<bool> disk_was_full = false;

bool SaysDiskIsFull(std::string_view message) {
    return message.find("disk is full") != message.npos || message.find("No space left on device") != message.npos;
}

void KeepFirstFailure(CPLErr severity, CPLErrorNum, const char* message) {
    auto& failure = *static_cast<std::string*>(CPLGetErrorHandlerUserData());
    if (severity < CE_Failure) return;
    if (SaysDiskIsFull(message)) disk_was_full = true;
    if (failure.empty()) failure = Reason(message);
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

std::string GdalMessages::Explain(std::string what) const {
    if (disk_was_full) return std::move(what) + ": the disk is full";
    return Failed() ? std::move(what) + ": " + failure_ : what;
}

void ForgetFullDisk() {
    disk_was_full = false;
}

std::string QuoteIdentifier(std::string_view name) {
    return Quote(name, '"');
}

std::string QuoteText(std::string_view text) {
    return Quote(text, '\'');
}

}  // namespace oxar::suite
