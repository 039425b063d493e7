/// oxarmap: a command-line client of the component's public interfaces.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <iostream>

#include "host/commands.h"
#include "host/failure.h"
#include "host/interrupts.h"
#include "host/usage.h"

namespace oxar::host {
namespace {

enum ExitCode { kDone = 0, kFailed = 1, kBadUsage = 2 };

/// A failure may name what a file holds, such as a layer, so its control characters show as escapes: the message stays
/// one line, and nothing in it steers the terminal.
std::string OneLine(std::string_view text) {
    constexpr unsigned char kDelete = 0x7F;
    // U+0080 to U+009F, the second set of controls, take two bytes in UTF-8.
    constexpr unsigned char kSecondSetLead = 0xC2;
    constexpr unsigned char kSecondSetFirst = 0x80;
    constexpr unsigned char kSecondSetLast = 0x9F;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0U;
        char escape[sizeof "\\u0000"] = {};
        if (byte == '\n') {
            line += "\\n";
        } else if (byte < ' ' || byte == kDelete) {
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(byte));
            line += escape;
        } else if (byte == kSecondSetLead && next >= kSecondSetFirst && next <= kSecondSetLast) {
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(next));
            line += escape;
            ++i;
        } else {
            line += text[i];
        }
    }
    return line;
}

int Report(const std::exception& error, ExitCode code) {
    if (WasInterrupted()) return InterruptedExitCode();
    std::cerr << "oxarmap: " << OneLine(error.what()) << '\n';
    return code;
}

std::string NamesOf(const std::vector<CLI::App*>& commands) {
    std::string names;
    for (const CLI::App* command : commands) names += (names.empty() ? "" : ", ") + command->get_name();
    return names;
}

/// Follows the command words of the command line. Null when they name a command that takes no further word; else
/// the command that still wants one, which is the program itself when there are no words at all. A word that names
/// no command is refused.
CLI::App* CommandThatWantsOne(CLI::App& app, int argc, char** argv) {
    CLI::App* command = &app;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const auto choices = command->get_subcommands({});
        if (choices.empty() || word.starts_with('-')) return nullptr;
        const auto named = std::ranges::find(choices, word, &CLI::App::get_name);
        if (named == choices.end()) {
            std::string message = "'" + word + "' is no oxarmap";
            if (command != &app) message += " " + command->get_name();
            std::vector<std::string> names;
            for (const CLI::App* choice : choices) names.push_back(choice->get_name());
            const std::string nearest = NearestName(word, names);
            message +=
                nearest.empty() ? " command; there are " + NamesOf(choices) : " command; did you mean " + nearest + "?";
            throw UsageError(message);
        }
        command = *named;
    }
    return command->get_subcommands({}).empty() ? nullptr : command;
}

int Run(int argc, char** argv) {
    CLI::App app("Draws maps, builds tile caches, and buffers, dissolves and overlays features.", "oxarmap");
    app.footer(
        "A SOURCE is FILE or FILE#LAYER in any format that GDAL reads, or a saved map (.oxm);\n"
        "a file of several layers needs #LAYER.\n"
        "Run 'oxarmap COMMAND --help' for a command's options and an example.");
    app.require_subcommand(1);
    app.set_version_flag("--version", "oxarmap " OXARMAP_VERSION);
    AddDrawCommand(app);
    AddCacheCommands(app);
    AddTableCommand(app);
    AddBufferCommand(app);
    AddDataCommands(app);

    CatchInterrupts();
    try {
        if (const CLI::App* command = CommandThatWantsOne(app, argc, argv)) {
            // Its usage names the command as it is typed, after the program's name.
            std::string before;
            for (const CLI::App* at = command->get_parent(); at; at = at->get_parent())
                before.insert(0, before.empty() ? at->get_name() : at->get_name() + ' ');
            std::cout << command->help(before);
            return kBadUsage;
        }
        app.parse(argc, argv);
        if (!WasInterrupted()) ShowNotes();
    } catch (const CLI::Success& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        if (WasInterrupted()) return InterruptedExitCode();
        const std::vector<std::string> words(argv + 1, argv + argc);
        std::cerr << "oxarmap: " << OneLine(TellUsage(error, NamedCommand(app, words), words)) << '\n';
        return kBadUsage;
    } catch (const UsageError& error) {
        return Report(error, kBadUsage);
    } catch (const std::exception& error) {
        return Report(error, kFailed);
    }
    return WasInterrupted() ? InterruptedExitCode() : kDone;
}

}  // namespace
}  // namespace oxar::host

int main(int argc, char** argv) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int code = oxar::host::Run(argc, argv);
    CoUninitialize();
    return code;
}
