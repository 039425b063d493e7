#include "suite/geodatabase/gdal_support.h"

#include <cpl_error.h>
#include <gdal.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "oxar/com/text.h"
#include "suite/geometry/proj_objects.h"

namespace oxar::suite {
namespace {

std::string WrongAt(std::string_view token) {
    return "the expression goes wrong at \"" + std::string(token) + '"';
}

/// The word of the expression under the mark that OGR's parser puts below the text it shows after "Occurred around :".
std::string MarkedWord(std::string_view message) {
    constexpr std::string_view kAround = "Occurred around :\n";
    const size_t around = message.find(kAround);
    if (around == message.npos) return {};
    const std::string_view shown = message.substr(around + kAround.size());
    const std::string_view text = shown.substr(0, shown.find('\n'));
    if (text.size() == shown.size()) return {};
    const size_t mark = shown.find('^', text.size());
    if (mark == shown.npos || mark - text.size() - 1 >= text.size()) return {};
    const std::string_view rest = text.substr(mark - text.size() - 1);
    return std::string(rest.substr(0, std::max<size_t>(rest.find(' '), 1)));
}

/// What the parsers of OGR's and SQLite's SQL say of an expression they cannot take, said the same way for both;
/// empty for any other message.
std::string ExpressionFault(std::string_view message) {
    const std::string_view line = message.substr(0, message.find('\n'));
    constexpr std::string_view kOgrSyntax = "SQL Expression Parsing Error: syntax error, ";
    if (line.starts_with(kOgrSyntax)) {
        if (line.substr(kOgrSyntax.size()).starts_with("unexpected end of string"))
            return "the expression ends before it is complete";
        const std::string word = MarkedWord(message);
        return word.empty() ? "the expression is not well formed" : WrongAt(word);
    }
    if (line == "incomplete input") return "the expression ends before it is complete";
    if (line == "Did not find end-of-string character") return "a text in quotes does not end";
    // A text that does not end takes the rest of the statement, and so does the token that SQLite shows of it.
    if (line.starts_with("unrecognized token: \"'")) return "a text in quotes does not end";
    if (const auto parts = MatchPattern(line, "unrecognized token: \"{}\"")) return WrongAt(parts->front());
    if (const auto parts = MatchPattern(line, "near \"{}\": syntax error")) return WrongAt(parts->front());
    if (const auto parts = MatchPattern(line, "\"{}\" not recognised as an available field.")) {
        return "there is no field " + parts->front();
    }
    if (const auto parts = MatchPattern(line, "no such column: {}")) return "there is no field " + parts->front();
    if (const auto parts = MatchPattern(line, "Undefined function '{}' used."))
        return "there is no function " + parts->front();
    if (const auto parts = MatchPattern(line, "no such function: {}")) return "there is no function " + parts->front();
    if (const auto parts = MatchPattern(line, "Type mismatch or improper type of arguments to {} operator.")) {
        return parts->front() + " is given values of the wrong type";
    }
    return {};
}

/// One line, without the statement that GDAL wraps around SQLite's complaints.
std::string Reason(std::string_view message) {
    constexpr std::string_view kAfterStatement = "):\n  ";
    if (const size_t end = message.rfind(kAfterStatement); end != message.npos) {
        message.remove_prefix(end + kAfterStatement.size());
    }
    if (std::string fault = ExpressionFault(message); !fault.empty()) return fault;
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
