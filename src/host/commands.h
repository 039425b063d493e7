/// Each of these adds its subcommands, with their options and bodies, to the command line.
#pragma once

namespace CLI {
class App;
}

namespace oxar::host {

void AddDrawCommand(CLI::App& app);
/// dissolve, combine, overlay and nearest
void AddDataCommands(CLI::App& app);
void AddCacheCommands(CLI::App& app);
void AddTableCommand(CLI::App& app);
void AddBufferCommand(CLI::App& app);

}  // namespace oxar::host
