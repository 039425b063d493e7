/// oxarmap: a command-line client of the component's public interfaces.
#include <CLI/CLI.hpp>

#include "host/commands.h"
#include "host/failure.h"
#include "host/progress.h"

namespace oxar::host {
namespace {

enum ExitCode { kDone = 0, kFailed = 1, kBadUsage = 2, kInterrupted = kInterruptedExit };

int Report(const std::exception& error, ExitCode code) {
    if (WasInterrupted()) return kInterrupted;
    std::cerr << "oxarmap: " << error.what() << '\n';
    return code;
}

int Run(int argc, char** argv) {
    CLI::App app("Draws maps, builds tile caches, and buffers, dissolves and overlays features.", "oxarmap");
    app.footer(
        "A SOURCE is FILE or FILE#LAYER in any format that GDAL reads, or a saved map (.oxm).\n"
        "Run 'oxarmap COMMAND --help' for a command's options and an example.");
    app.require_subcommand(1);
    AddDrawCommand(app);
    AddCacheCommands(app);
    AddTableCommand(app);
    AddBufferCommand(app);
    AddDataCommands(app);

    CatchInterrupts();
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        return Report(error, kBadUsage);
    } catch (const UsageError& error) {
        return Report(error, kBadUsage);
    } catch (const std::exception& error) {
        return Report(error, kFailed);
    }
    return WasInterrupted() ? kInterrupted : kDone;
}

}  // namespace
}  // namespace oxar::host

int main(int argc, char** argv) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int code = oxar::host::Run(argc, argv);
    CoUninitialize();
    return code;
}
