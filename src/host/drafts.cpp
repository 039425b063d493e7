#include "host/drafts.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "oxar/com/text.h"
#include "platform/kernos/files.h"
#include "platform/os/draft_names.h"

namespace oxar::host {
namespace {

namespace fs = std::filesystem;

/// What a writer of this program's drafts begins with.
constexpr std::string_view kProgramWriter = "oxarmap-";
/// What the names of the drafts of earlier builds began with; those that killed runs left are still removed.
constexpr std::string_view kFormerDraftLead = ".oxarmap-";
/// How a draft folder's name ends, after a dash: letters and digits that nobody can foresee.
constexpr std::string_view kEndingLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kEndingLength = 8;
constexpr int kFolderTries = 100;
/// How much later than the last change of a draft a process must have begun for it not to have made the draft: the
/// start of a process is told in whole ticks from a start of the machine that is known to a few milliseconds.
constexpr double kClockSlack = 1;
/// Where the start of a process stands among the fields of its status, counting from 1.
constexpr int kStartField = 22;
/// The field that follows the program's name, which is in parentheses and may hold spaces.
constexpr int kFieldAfterName = 3;

std::mutex drafts_mutex;
std::vector<const Draft*> drafts_alive;

/// The process in "PID-NUMBERING", alone or followed by `next` and more, where NUMBERING is `numbering`; 0 otherwise.
pid_t NumberedOwner(std::string_view name, std::string_view numbering, char next) {
    if (name.empty() || name.front() < '1' || name.front() > '9') return 0;
    const size_t dash = name.find('-');
    if (dash == std::string_view::npos) return 0;
    pid_t pid = 0;
    const auto [stop, error] = std::from_chars(name.data(), name.data() + dash, pid);
    const std::string_view rest = name.substr(dash + 1);
    const bool numbered =
        rest.starts_with(numbering) && (rest.size() == numbering.size() || rest[numbering.size()] == next);
    return error == std::errc() && stop == name.data() + dash && numbered ? pid : 0;
}

/// The program that made a draft of this program's, or the draft that a writer keeps beside one, where its
/// processes are numbered by `numbering`; 0 for any other name.
pid_t OwnerOf(std::string_view name, std::string_view numbering) {
    if (name.starts_with(kFormerDraftLead)) {
        if (const pid_t owner = NumberedOwner(name.substr(kFormerDraftLead.size()), numbering, '.')) return owner;
    }
    // A draft of a draft, as a writer keeps beside it, goes with it.
    for (auto draft = drafts::ParseDraftName(name); draft; draft = drafts::ParseDraftName(draft->of)) {
        if (draft->writer.starts_with(kProgramWriter)) {
            return NumberedOwner(draft->writer.substr(kProgramWriter.size()), numbering, '-');
        }
    }
    return 0;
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

/// Also the drafts that the writer of a draft keeps beside it until it is whole, whose names go on after a dot.
void RemoveDraft(const fs::path& draft) {
    std::error_code ignored;
    fs::remove_all(draft, ignored);
    const std::string lead = draft.filename().string() + '.';
    const fs::path folder = draft.has_parent_path() ? draft.parent_path() : fs::path(".");
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path().filename().string().starts_with(lead)) fs::remove_all(entry->path(), ignored);
    }
}

const std::string& Numbering() {
    static const std::string numbering = NumberingOfProcesses();
    return numbering;
}

/// The writer of this program's drafts beside `output`, once the drafts that killed programs left there are gone.
std::string ProgramWriterBeside(const fs::path& output) {
    const fs::path folder = output.parent_path();
    RemoveLeftDrafts(folder.empty() ? fs::path(".") : folder, Numbering());
    return std::string(kProgramWriter) + std::to_string(getpid()) + '-' + Numbering();
}

}  // namespace

Draft::Draft(std::filesystem::path path) : path_(std::move(path)) {
    const std::scoped_lock lock(drafts_mutex);
    drafts_alive.push_back(this);
}

Draft::~Draft() {
    const std::scoped_lock lock(drafts_mutex);
    std::erase(drafts_alive, this);
}

void RemoveLiveDrafts() {
    const std::scoped_lock lock(drafts_mutex);
    for (const Draft* draft : drafts_alive) RemoveDraft(draft->Path());
}

std::filesystem::path DraftBeside(const std::filesystem::path& output) {
    const std::string writer = ProgramWriterBeside(output);
    return output.parent_path() / drafts::DraftNameOf<char>(output.filename().string(), writer);
}

std::filesystem::path MakeDraftFolderBeside(const std::filesystem::path& output, std::error_code& error) {
    const std::string writer = ProgramWriterBeside(output);
    std::random_device random;
    std::uniform_int_distribution<size_t> letter(0, kEndingLetters.size() - 1);
    for (int tries = 0; tries < kFolderTries; ++tries) {
        std::string ended = writer + '-';
        for (size_t at = 0; at < kEndingLength; ++at) ended += kEndingLetters[letter(random)];
        const fs::path folder = output.parent_path() / drafts::DraftNameOf<char>(output.filename().string(), ended);
        // Only a folder that this call made will do.
        constexpr mode_t kOwnerOnly = 0700;
        if (mkdir(folder.c_str(), kOwnerOnly) == 0) return folder;
        if (errno != EEXIST) break;
    }
    error = std::error_code(errno, std::generic_category());
    return {};
}

void RemoveLeftWriterDrafts(const std::filesystem::path& output) {
    const fs::path folder = output.has_parent_path() ? output.parent_path() : fs::path(".");
    File::DeleteAbandonedDrafts(ToUtf16(folder.string()), ToUtf16(output.filename().string()));
}

}  // namespace oxar::host
