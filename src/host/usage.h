/// What the command line parser says of a command line that it cannot take, in the words of the program's own messages.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace oxar::host {

/// Of `names`, the one that `word` most likely meant, when it was mistyped or cut short; else empty.
std::string NearestName(const std::string& word, const std::vector<std::string>& names);

/// The command that the words of the command line name, as far as they name one: the program itself without any.
CLI::App& NamedCommand(CLI::App& program, const std::vector<std::string>& words);

/// The one line for `error`, met while `command` was parsed from `words`: lower case, naming the option or argument
/// at fault, and for an option that the command does not have, the nearest one that it has.
std::string TellUsage(const CLI::ParseError& error, const CLI::App& command, const std::vector<std::string>& words);

}  // namespace oxar::host
