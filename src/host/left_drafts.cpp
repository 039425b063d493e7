// Drafts that a program killed outright had no time to remove, cleared by the next program that writes beside them.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "host/progress.h"
#include "oxar/com/text.h"
#include "platform/os/files.h"

namespace oxar::host {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDraftLead = ".oxarmap-";
/// How much later than the last change of a draft a process must have begun for it not to have made the draft: the
/// start of a process is told in whole ticks from a start of the machine that is known to a few milliseconds.
constexpr double kClockSlack = 1;
/// Where the start of a process stands among the fields of its status, counting from 1.
constexpr int kStartField = 22;
/// The field that follows the program's name, which is in parentheses and may hold spaces.
constexpr int kFieldAfterName = 3;

/// The process that named a draft ".oxarmap-PID-NUMBERING", alone or followed by a dot and more, where NUMBERING is
/// `numbering`; 0 for any other name.
pid_t OwnerOf(std::string_view name, std::string_view numbering) {
    if (!name.starts_with(kDraftLead)) return 0;
    name.remove_prefix(kDraftLead.size());
    if (name.empty() || name.front() < '1' || name.front() > '9') return 0;
    const size_t dash = name.find('-');
    if (dash == std::string_view::npos) return 0;
    pid_t pid = 0;
    const auto [stop, error] = std::from_chars(name.data(), name.data() + dash, pid);
    const std::string_view rest = name.substr(dash + 1);
    const bool numbered =
        rest.starts_with(numbering) && (rest.size() == numbering.size() || rest[numbering.size()] == '.');
    return error == std::errc() && stop == name.data() + dash && numbered ? pid : 0;
}

/// The first line of a file that the system keeps on a process; empty when it cannot be read.
std::string ProcessLine(const std::string& process, const char* file) {
    std::ifstream in("/proc/" + process + "/" + file);
    std::string line;
    std::getline(in, line);
    return line;
}

/// What tells the processes of this machine and container from those of others that may share a folder, whose numbers
/// mean other processes: the start of the machine and the space of numbers. Empty when the system does not tell.
std::string NumberingOfProcesses() {
    constexpr size_t kStartDigits = 8;
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string start;
    std::getline(in, start);
    struct stat numbers {};
    if (start.size() < kStartDigits || stat("/proc/self/ns/pid", &numbers) != 0) return {};
    std::ostringstream numbering;
    numbering << start.substr(0, kStartDigits) << std::hex << numbers.st_ino;
    return numbering.str();
}

double Seconds(const timespec& time) {
    constexpr double kNanosecond = 1e-9;
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * kNanosecond;
}

/// When the process began, in seconds of the real clock.
std::optional<double> StartOf(pid_t pid) {
    const std::string status = ProcessLine(std::to_string(pid), "stat");
    const size_t name_end = status.rfind(')');
    if (name_end == std::string::npos) return std::nullopt;
    std::istringstream fields(status.substr(name_end + 1));
    std::string skipped;
    for (int field = kFieldAfterName; field < kStartField && fields >> skipped; ++field) {
    }
    unsigned long long ticks = 0;
    timespec now{};
    timespec since_boot{};
    if (!(fields >> ticks) || clock_gettime(CLOCK_REALTIME, &now) != 0 ||
        clock_gettime(CLOCK_BOOTTIME, &since_boot) != 0)
        return std::nullopt;
    return Seconds(now) - Seconds(since_boot) + static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

/// Whether the program that named a draft after `pid` has ended: no process has the number now, or the one that has it
/// is no oxarmap and began after the draft was last changed, so it took the number later. What cannot be told counts
/// as still going.
bool HasEnded(pid_t pid, const fs::path& draft) {
    if (pid == getpid()) return false;
    if (kill(pid, 0) != 0) return errno == ESRCH;
    const std::string name = ProcessLine(std::to_string(pid), "comm");
    if (name.empty() || name == "oxarmap" || name == ProcessLine("self", "comm")) return false;
    struct stat changed {};
    const std::optional<double> start = StartOf(pid);
    return start && lstat(draft.c_str(), &changed) == 0 && *start > Seconds(changed.st_mtim) + kClockSlack;
}

void RemoveLeftDrafts(const fs::path& folder, std::string_view numbering) {
    if (numbering.empty()) return;
    std::error_code error;
    std::vector<fs::path> left;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const pid_t owner = OwnerOf(entry->path().filename().string(), numbering);
        if (owner != 0 && HasEnded(owner, entry->path())) left.push_back(entry->path());
    }
    std::error_code ignored;
    for (const fs::path& draft : left) fs::remove_all(draft, ignored);
}

/// The process of a writer's draft "NAME.PID-TID.part" of the file `name`; 0 for any other name.
pid_t WriterOf(std::string_view draft, std::string_view name) {
    constexpr std::string_view kEnding = ".part";
    if (!draft.starts_with(name) || !draft.ends_with(kEnding) || draft.size() <= name.size() + kEnding.size() ||
        draft[name.size()] != '.')
        return 0;
    const std::string_view writer = draft.substr(name.size() + 1, draft.size() - name.size() - 1 - kEnding.size());
    const size_t dash = writer.find('-');
    if (dash == std::string_view::npos || writer.front() < '1' || writer.front() > '9') return 0;
    pid_t pid = 0;
    pid_t thread = 0;
    const char* const end = writer.data() + writer.size();
    const auto [pid_stop, pid_error] = std::from_chars(writer.data(), writer.data() + dash, pid);
    const auto [thread_stop, thread_error] = std::from_chars(writer.data() + dash + 1, end, thread);
    const bool whole = pid_error == std::errc() && pid_stop == writer.data() + dash && thread_error == std::errc() &&
                       thread_stop == end;
    return whole ? pid : 0;
}

/// Removes the draft unless somebody holds it, as its writer does from its making until it takes its name.
void RemoveUnlessHeld(const fs::path& draft) {
    const std::u16string path = ToUtf16(draft.string());
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DeleteFileW(path.c_str());
    CloseHandle(file);
}

}  // namespace

std::filesystem::path DraftBeside(const std::filesystem::path& output, std::string_view suffix) {
    static const std::string numbering = NumberingOfProcesses();
    const fs::path folder = output.parent_path();
    RemoveLeftDrafts(folder.empty() ? fs::path(".") : folder, numbering);
    return folder / (std::string(kDraftLead) + std::to_string(getpid()) + '-' + numbering + std::string(suffix));
}

void RemoveLeftWriterDrafts(const std::filesystem::path& output) {
    const fs::path folder = output.has_parent_path() ? output.parent_path() : fs::path(".");
    const std::string name = output.filename().string();
    std::error_code error;
    std::error_code unknown;
    std::vector<fs::path> left;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const pid_t writer = WriterOf(entry->path().filename().string(), name);
        if (writer != 0 && entry->is_regular_file(unknown) && HasEnded(writer, entry->path()))
            left.push_back(entry->path());
    }
    for (const fs::path& draft : left) RemoveUnlessHeld(draft);
}

}  // namespace oxar::host
