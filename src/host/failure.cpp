/*
 * Turns failed calls and unwritable paths into `Failure` messages, and holds notes back until they
 * may be shown. A failed HRESULT becomes a message that names its subject, and `WithoutSubject`
 * and `TellOf` later strip or reword it by the same "SUBJECT: " lead. Notes gather in one list for
 * the whole process, under a mutex, until `ShowNotes` prints and empties it.
 */
#include "host/failure.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <vector>

#include "oxar/com/errors.h"

namespace oxar::host {

namespace {

struct Notes {
    std::mutex mutex;
    std::vector<std::string> lines;
};

Notes& TheNotes() {
    static Notes notes;
    return notes;
}

std::string ReasonOf(int error) {
    switch (error) {
        case EACCES:
        case EPERM: return "permission denied";
        case EROFS: return "permission denied on a read-only file system";
        case ENOENT: return "no such folder";
        default: return std::strerror(error);
    }
}

}  // namespace

std::string WithoutSubject(std::string_view message, const std::string& subject) {
    if (message.starts_with(subject + ": ")) message.remove_prefix(subject.size() + 2);
    return std::string(message);
}

std::string TellOf(std::string message, const std::string& draft, const std::string& path) {
    // The search goes on after the inserted path, so a path that itself contains the draft's name
    // is not replaced again without end.
    for (size_t at = message.find(draft); at != message.npos; at = message.find(draft, at + path.size())) {
        message.replace(at, draft.size(), path);
    }
    // With the path a.png, "a.png: cannot write a.png" loses its lead, while "a.png: disk full"
    // keeps it as the only mention of the file.
    const std::string lead = path + ": ";
    if (message.starts_with(lead) && message.find(path, lead.size()) != message.npos) message.erase(0, lead.size());
    return message;
}

void RequireWritable(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    // Made absolute so that a bare name such as a.png has a parent folder to test.
    const fs::path place = fs::absolute(path, error);
    const auto refuse = [&](int code) { throw Failure("cannot write " + path + ": " + ReasonOf(code)); };
    if (fs::exists(place, error)) {
        if (access(place.c_str(), W_OK) != 0) refuse(errno);
        return;
    }
    // Folders on the way are never made: a missing one is more often a mistyped path than a wish.
    const fs::path folder = place.parent_path();
    if (!fs::is_directory(folder, error)) refuse(ENOENT);
    // Making an entry in a folder takes both write and search permission on it.
    if (access(folder.c_str(), W_OK | X_OK) != 0) refuse(errno);
}

void RequireWritableFolder(const std::string& path) {
    std::error_code error;
    if (std::filesystem::exists(path, error) && !std::filesystem::is_directory(path, error)) {
        throw Failure("cannot write " + path + ": it is a file, not a folder");
    }
    RequireWritable(path);
}

void Check(HRESULT result, const std::string& subject) {
    std::string description = ToUtf8(ErrorText());
    if (SUCCEEDED(result)) return;
    if (description.empty()) {
        char code[32];
        std::snprintf(code, sizeof code, "failed with code 0x%08X", static_cast<unsigned>(result));
        description = code;
    }
    std::ranges::replace(description, '\n', ' ');
    // A description that already holds the subject is thrown without the lead, so the subject is
    // not told twice.
    throw Failure(description.find(subject) == std::string::npos ? subject + ": " + description : description);
}

void Note(std::string line) {
    Notes& notes = TheNotes();
    const std::scoped_lock lock(notes.mutex);
    notes.lines.push_back(std::move(line));
}

void ShowNotes() {
    Notes& notes = TheNotes();
    const std::scoped_lock lock(notes.mutex);
    for (const std::string& line : notes.lines) std::cerr << line << '\n';
    notes.lines.clear();
}

}  // namespace oxar::host
