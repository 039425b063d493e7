#include "host/usage.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "oxar/com/text.h"

namespace oxar::host {
namespace {

/// Two names this far apart or nearer are taken for one mistyped as the other: "colour" and "color", "sise" and
/// "size", "job" and "jobs".
constexpr size_t kFarthestTypo = 2;

/// "draw", "cache build", or the program's own name.
std::string PathOf(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::App* at = &command; at->get_parent(); at = at->get_parent()) names.push_back(at->get_name());
    if (names.empty()) return "oxarmap";
    std::string path = names.back();
    for (auto name = names.rbegin() + 1; name != names.rend(); ++name) path.append(" ").append(*name);
    return path;
}

/// Letters to insert, delete, change, or swap with their neighbour, to turn one word into the other.
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<size_t>> steps(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) steps[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) steps[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            steps[i][j] = std::min({steps[i - 1][j] + 1, steps[i][j - 1] + 1, steps[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                steps[i][j] = std::min(steps[i][j], steps[i - 2][j - 2] + 1);
        }
    }
    return steps[a.size()][b.size()];
}

std::string_view WithoutDashes(std::string_view name) {
    return name.substr(std::min(name.find_first_not_of('-'), name.size()));
}

std::vector<std::string> OptionNamesOf(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
        for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    }
    return names;
}

bool IsNumber(std::string_view text) {
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(number);
}

/// "10", "-360" or "0.5", of a number as the parser writes it: "-360.000000".
std::string Plain(std::string text) {
    if (!IsNumber(text)) return text;
    double number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    char plain[32];
    std::snprintf(plain, sizeof plain, "%.15g", number);
    return plain;
}

/// A value as it was given: a number plain, anything else in quotes.
std::string Given(const std::string& value) {
    return IsNumber(value) ? value : "'" + value + "'";
}

/// "a, b or c" of "a,b,c"
std::string Alternatives(std::string_view list) {
    std::string text;
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(',', start), list.size());
        if (!text.empty()) text += end == list.size() ? " or " : ", ";
        text += list.substr(start, end - start);
        start = end + 1;
    }
    return text;
}

/// The parser starts some of its sentences with a capital, as no other message of the program does.
std::string LowerFirst(std::string text) {
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        std::islower(static_cast<unsigned char>(text[1]))) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

/// "FILE", "INT", or "N:INT in [1 - 256]" with `and_checks`, which add what the checks of the value say of it.
std::string TypeOf(const CLI::App& command, const std::string& name, bool and_checks = false) {
    const CLI::Option* option = command.get_option_no_throw(name);
    const std::string type = option ? option->get_type_name() : "";
    return and_checks ? type : type.substr(0, type.find(':'));
}

/// Whether the option takes a count: the parser calls its type, or the range that it is checked against, INT.
bool IsWhole(const CLI::App& command, const std::string& name) {
    const std::string type = TypeOf(command, name, true);
    return type.find("INT") != std::string::npos || type == "N";
}

bool IsFlag(const CLI::App& command, const std::string& name) {
    const CLI::Option* option = command.get_option_no_throw(name);
    return option && option->get_expected_max() == 0;
}

std::string UnknownOption(const CLI::App& command, std::string word) {
    word = word.substr(0, word.find('='));
    const std::string path = PathOf(command);
    // Only the program itself tells its version.
    if (word == "--version" && command.get_parent())
        return path + " has no option --version; 'oxarmap --version' prints the version";
    const std::string nearest = NearestName(word, OptionNamesOf(command));
    if (!nearest.empty()) return path + " has no option " + word + "; did you mean " + nearest + "?";
    return path + " has no option " + word + "; 'oxarmap " + (command.get_parent() ? path + " " : "") +
           "--help' lists its options";
}

bool IsOptionLike(std::string_view word) {
    return word.starts_with('-') && !IsNumber(word);
}

/// Of the words that the parser did not expect, the first on the command line that looks like an option that the
/// command does not have, else the first of them: a value after such an option is unexpected only because of it.
std::string Unexpected(std::string_view listed, const CLI::App& command, const std::vector<std::string>& words) {
    std::vector<std::string_view> tokens;
    for (size_t start = 0; start < listed.size();) {
        const size_t end = std::min(listed.find(' ', start), listed.size());
        if (end > start) tokens.push_back(listed.substr(start, end - start));
        start = end + 1;
    }
    const auto listed_word = [&](const std::string& word) { return std::ranges::find(tokens, word) != tokens.end(); };
    for (const std::string& word : words) {
        if (listed_word(word) && IsOptionLike(word) && !command.get_option_no_throw(word.substr(0, word.find('='))))
            return word;
    }
    for (const std::string& word : words) {
        if (listed_word(word)) return word;
    }
    return tokens.empty() ? std::string(listed) : std::string(tokens.front());
}

std::string TellExtras(const CLI::ParseError& error, const CLI::App& command, const std::vector<std::string>& words) {
    const std::string_view text = error.what();
    const size_t colon = text.find(": ");
    const std::string word = Unexpected(colon == text.npos ? text : text.substr(colon + 2), command, words);
    if (IsOptionLike(word)) return UnknownOption(command, word);
    return PathOf(command) + " takes no further argument, not '" + word + "'";
}

std::string TellConversion(const std::string& text, const CLI::App& command) {
    if (const auto parts = MatchPattern(text, "Could not convert: {} = {}")) {
        const std::string& name = (*parts)[0];
        const std::string& value = (*parts)[1];
        if (IsFlag(command, name)) return name + " takes no value, not '" + value + "'";
        const bool whole = IsWhole(command, name) || IsNumber(value);
        return name + " takes " + (whole ? "a whole number" : "a number") + ", not '" + value + "'";
    }
    if (const auto parts = MatchPattern(text, "The value {} is not an allowed value for {}"))
        return (*parts)[1] + " does not take '" + (*parts)[0] + "'";
    if (const auto parts = MatchPattern(text, "{}: too many inputs for a flag")) return (*parts)[0] + " takes no value";
    if (const auto parts = MatchPattern(text, "{}: Should be true/false or a number"))
        return (*parts)[0] + " takes no value, or true or false";
    return LowerFirst(text);
}

std::string TellValidation(const std::string& text, const CLI::App& command) {
    const size_t colon = text.find(": ");
    if (colon == std::string::npos) return LowerFirst(text);
    const std::string name = text.substr(0, colon);
    const std::string why = text.substr(colon + 2);
    if (const auto parts = MatchPattern(why, "Value {} not in range {} to {}")) {
        // The range is checked before the value is read, so a fraction for a count seems to be out of it.
        const std::string& value = (*parts)[0];
        if (IsWhole(command, name) && IsNumber(value) && value.find_first_not_of("-0123456789") != value.npos)
            return name + " takes a whole number, not '" + value + "'";
        return name + " takes " + Plain((*parts)[1]) + " to " + Plain((*parts)[2]) + ", not " + Given(value);
    }
    if (const auto parts = MatchPattern(why, "{} not in {{}}"))
        return name + " takes " + Alternatives((*parts)[1]) + ", not '" + (*parts)[0] + "'";
    return name + ": " + LowerFirst(why);
}

std::string TellRequired(const std::string& text, const CLI::App& command, const std::vector<std::string>& words) {
    // The parser asks for a command, an argument or an option that is required before it looks at an option that it
    // does not know, which is the likelier mistake.
    for (const std::string& word : words) {
        if (IsOptionLike(word) && !command.get_option_no_throw(word.substr(0, word.find('='))))
            return UnknownOption(command, word);
    }
    if (text.starts_with("A subcommand")) {
        std::string names;
        for (const CLI::App* sub : command.get_subcommands({})) names += (names.empty() ? "" : ",") + sub->get_name();
        return PathOf(command) + " needs a command: " + Alternatives(names);
    }
    if (const auto parts = MatchPattern(text, "{} is required")) return PathOf(command) + " needs " + (*parts)[0];
    return LowerFirst(text);
}

std::string TellMismatch(const std::string& text, const CLI::App& command) {
    if (const auto parts = MatchPattern(text, "{}: {} required {} missing"))
        return (*parts)[0] + " needs " + (*parts)[2];
    if (const auto parts = MatchPattern(text, "{}: At Most {} required but received {}")) {
        const std::string& name = (*parts)[0];
        if ((*parts)[1] == "1") {
            const std::string type = TypeOf(command, name);
            return name + " is given " + (*parts)[2] + " times, and takes one" + (type.empty() ? "" : " " + type);
        }
        return name + " takes at most " + (*parts)[1] + " values, not " + (*parts)[2];
    }
    if (const auto parts = MatchPattern(text, "{}: At least {} required but received {}"))
        return (*parts)[0] + " takes at least " + (*parts)[1] + " values, not " + (*parts)[2];
    if (const auto parts = MatchPattern(text, "Expected exactly {} arguments to {}, got {}"))
        return (*parts)[1] + " takes " + (*parts)[0] + " values, not " + (*parts)[2];
    if (const auto parts = MatchPattern(text, "Expected at least {} arguments to {}, got {}"))
        return (*parts)[1] + " takes at least " + (*parts)[0] + " values, not " + (*parts)[2];
    if (const auto parts = MatchPattern(text, "{} was given a disallowed flag override"))
        return (*parts)[0] + " takes no value";
    return LowerFirst(text);
}

}  // namespace

std::string NearestName(const std::string& word, const std::vector<std::string>& names) {
    const std::string_view typed = WithoutDashes(word);
    std::string nearest;
    size_t best = kFarthestTypo + 1;
    size_t starting = 0;
    std::string started;
    for (const std::string& name : names) {
        const std::string_view bare = WithoutDashes(name);
        if (bare == typed) continue;
        // Short words are each near many others.
        const size_t distance = EditDistance(typed, bare);
        if (distance < best && 3 * distance <= typed.size()) {
            best = distance;
            nearest = name;
        }
        if (typed.size() >= 3 && bare.starts_with(typed)) {
            ++starting;
            started = name;
        }
    }
    return !nearest.empty() ? nearest : starting == 1 ? started : "";
}

CLI::App& NamedCommand(CLI::App& program, const std::vector<std::string>& words) {
    CLI::App* command = &program;
    for (const std::string& word : words) {
        const auto choices = command->get_subcommands({});
        const auto named = std::ranges::find(choices, word, &CLI::App::get_name);
        if (named == choices.end()) break;
        command = *named;
    }
    return *command;
}

std::string TellUsage(const CLI::ParseError& error, const CLI::App& command, const std::vector<std::string>& words) {
    const std::string text = error.what();
    const auto is = [&error]<class Kind>(const Kind*) { return dynamic_cast<const Kind*>(&error) != nullptr; };
    if (is(static_cast<const CLI::ExtrasError*>(nullptr))) return TellExtras(error, command, words);
    if (is(static_cast<const CLI::ConversionError*>(nullptr))) return TellConversion(text, command);
    if (is(static_cast<const CLI::ValidationError*>(nullptr))) return TellValidation(text, command);
    if (is(static_cast<const CLI::RequiredError*>(nullptr))) return TellRequired(text, command, words);
    if (is(static_cast<const CLI::ArgumentMismatch*>(nullptr))) return TellMismatch(text, command);
    const auto parts = MatchPattern(text, "{} requires {}");
    if (parts && is(static_cast<const CLI::RequiresError*>(nullptr))) return (*parts)[0] + " needs " + (*parts)[1];
    const auto excluded = MatchPattern(text, "{} excludes {}");
    if (excluded && is(static_cast<const CLI::ExcludesError*>(nullptr)))
        return (*excluded)[0] + " cannot go with " + (*excluded)[1];
    return LowerFirst(text);
}

}  // namespace oxar::host
