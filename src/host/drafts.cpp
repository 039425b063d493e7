#include "host/drafts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "oxar/com/text.h"
#include "platform/kernos/files.h"
#include "platform/os/draft_names.h"

namespace oxar::host {
namespace {

namespace fs = std::filesystem;

/// What a writer of this program's drafts begins with.
constexpr std::string_view kProgramWriter = "oxarmap-";
/// How a draft's writer ends, after a dash: letters and digits that nobody can foresee.
constexpr std::string_view kEndingLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kEndingLength = 8;
constexpr int kTries = 100;

std::mutex drafts_mutex;
std::vector<const Draft*> drafts_alive;

}  // namespace

Draft::Draft(std::filesystem::path path)
    : path_(std::move(path)), lock_(std::make_unique<DraftLock>(ToUtf16(path_.string()))) {}

std::unique_ptr<Draft> Draft::Beside(const std::filesystem::path& output, Kind kind, std::error_code& error) {
    RemoveLeftWriterDrafts(output);
    std::random_device random;
    std::uniform_int_distribution<size_t> letter(0, kEndingLetters.size() - 1);
    for (int tries = 0; tries < kTries; ++tries) {
        std::string writer = std::string(kProgramWriter) + std::to_string(getpid()) + '-';
        for (size_t at = 0; at < kEndingLength; ++at) writer += kEndingLetters[letter(random)];
        const fs::path path = output.parent_path() / drafts::DraftNameOf<char>(output.filename().string(), writer);
        // The lock comes first, so that a draft of ours is never there without it.
        auto draft = std::unique_ptr<Draft>(new Draft(path));
        if (!draft->lock_->Hold()) {
            if (draft->lock_->GetStatus() == File::Status::Exists) continue;
            error = std::error_code(errno, std::generic_category());
            return {};
        }
        // Only a draft that this call made will do: what somebody put there is not ours to write or remove.
        constexpr mode_t kOwnerOnly = 0700;
        std::error_code absent;
        const bool made =
            kind == Kind::Folder ? mkdir(path.c_str(), kOwnerOnly) == 0 : !fs::exists(fs::symlink_status(path, absent));
        if (!made) {
            if (kind == Kind::Folder && errno != EEXIST) {
                error = std::error_code(errno, std::generic_category());
                return {};
            }
            // Let go unheld, and so without removing what is there.
            continue;
        }
        const std::scoped_lock lock(drafts_mutex);
        drafts_alive.push_back(draft.get());
        return draft;
    }
    error = std::make_error_code(std::errc::file_exists);
    return {};
}

Draft::~Draft() {
    {
        const std::scoped_lock lock(drafts_mutex);
        if (std::erase(drafts_alive, this) == 0) return;
    }
    File::DeleteDraft(ToUtf16(path_.string()));
}

void RemoveLiveDrafts() {
    const std::scoped_lock lock(drafts_mutex);
    for (const Draft* draft : drafts_alive) File::DeleteDraft(ToUtf16(draft->Path().string()));
}

void RemoveLeftWriterDrafts(const std::filesystem::path& output) {
    const fs::path folder = output.has_parent_path() ? output.parent_path() : fs::path(".");
    File::DeleteAbandonedDrafts(ToUtf16(folder.string()), ToUtf16(output.filename().string()));
}

}  // namespace oxar::host
