/// How a command ends early. `main` prints the one line and sets the exit code.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "oxar/com/runtime.h"

namespace oxar::host {

/// Its text names the file, field or option at fault.
struct Failure : std::runtime_error {
    using runtime_error::runtime_error;
};

/// The command line asks for something that makes no sense.
struct UsageError : Failure {
    using Failure::Failure;
};

/// Throws a `Failure` about `subject` for a failed call, with the description that the call left.
void Check(HRESULT result, const std::string& subject);

/// Tells, on standard error, something of the data that is no failure, such as that it has no coordinate system. The
/// notes wait until the command has succeeded, or `ShowNotes` is called before long work, so that a failure stays one
/// line.
void Note(std::string line);

/// Prints the notes so far, and forgets them.
void ShowNotes();

/// The message of a `Failure` about `subject` without the "SUBJECT: " that `Check` put before it.
std::string WithoutSubject(std::string_view message, const std::string& subject);

/// A message about a draft, told of the output that the draft stands in for.
std::string TellOf(std::string message, const std::string& draft, const std::string& path);

/// Throws a `Failure` that says why, before any work is done, when the file or folder at `path` could not be written,
/// as when a folder on the way to it is missing.
void RequireWritable(const std::string& path);

/// The same for a folder that a command makes or adds to, and a file of its name is refused as such. The folder itself
/// may be missing, but not the folders on the way to it.
void RequireWritableFolder(const std::string& path);

/// Creates an object that a command cannot do without.
template <class Interface>
ComPtr<Interface> Require(REFCLSID id) {
    ComPtr<Interface> object;
    Check(Create(id, object), "a class of the installation is missing");
    return object;
}

}  // namespace oxar::host
