/// How drafts are named, everywhere. Whatever is written whole is first written as a draft beside its place and then
/// given its name, so that nobody meets a part of it; a draft that a killed writer left is known by its name. Every
/// draft is named for what it becomes and ends in ".part":
/// - "NAME.part" is the claim to write NAME, as for a tile or a bundle: all its writers meet at the one name, and the
/// one
///   that holds the draft open writes.
/// - "NAME.WRITER.part" is one writer's own. WRITER holds a dash and no dot: "PROCESS-THREAD" for a file that its
///   writer holds open until it has its name, and "PROGRAM-PROCESS-ENDING" for a draft that a program cannot hold
///   open, such as a folder or a file that another library writes. The program holds that one by its lock,
///   "DRAFT.lock" beside it, which it makes before the draft and deletes after it; so such a draft without its lock
///   is one that its writer left when it ended.
/// What a writer keeps beside its draft is named after the draft and a dot, and goes with it.
/// Whoever deletes left drafts tells them apart by these forms, whichever writer made them, and deletes only those that
/// nobody holds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace oxar::drafts {

template <class Char>
struct DraftName {
    std::basic_string_view<Char> of;      ///< the name of what the draft becomes
    std::basic_string_view<Char> writer;  ///< empty for a claim
};

namespace detail {

template <class Char>
inline constexpr Char kEnding[] = {'.', 'p', 'a', 'r', 't'};

template <class Char>
constexpr std::basic_string_view<Char> Ending() {
    return {kEnding<Char>, std::size(kEnding<Char>)};
}

}  // namespace detail

/// "NAME.part", or "NAME.WRITER.part" for a writer's own draft.
template <class Char>
std::basic_string<Char> DraftNameOf(std::basic_string_view<Char> name, std::basic_string_view<Char> writer = {}) {
    std::basic_string<Char> draft(name);
    if (!writer.empty()) {
        draft += Char('.');
        draft += writer;
    }
    return draft += detail::Ending<Char>();
}

/// What a draft's name says; nothing for a name that is none. The element before ".part" is a writer when it holds a
/// dash and follows a dot; otherwise the draft is a claim.
template <class Char>
std::optional<DraftName<Char>> ParseDraftName(std::basic_string_view<Char> draft) {
    if (!draft.ends_with(detail::Ending<Char>()) || draft.size() == detail::Ending<Char>().size()) return std::nullopt;
    draft.remove_suffix(detail::Ending<Char>().size());
    const size_t dot = draft.rfind(Char('.'));
    if (dot != draft.npos && dot != 0 && dot + 1 < draft.size()) {
        const std::basic_string_view<Char> writer = draft.substr(dot + 1);
        if (writer.find(Char('-')) != writer.npos) return DraftName<Char>{draft.substr(0, dot), writer};
    }
    return DraftName<Char>{draft, {}};
}

namespace detail {

template <class Char>
inline constexpr Char kLockEnding[] = {'.', 'l', 'o', 'c', 'k'};

}  // namespace detail

/// "DRAFT.lock", the lock that holds a draft which its writer cannot hold open.
template <class Char>
std::basic_string<Char> LockNameOf(std::basic_string_view<Char> draft) {
    std::basic_string<Char> lock(draft);
    return lock.append(detail::kLockEnding<Char>, std::size(detail::kLockEnding<Char>));
}

/// The draft that a lock "DRAFT.lock" holds, a writer's own; nothing for any other name.
template <class Char>
std::optional<std::basic_string_view<Char>> DraftOfLock(std::basic_string_view<Char> lock) {
    const std::basic_string_view<Char> ending(detail::kLockEnding<Char>, std::size(detail::kLockEnding<Char>));
    if (!lock.ends_with(ending)) return std::nullopt;
    lock.remove_suffix(ending.size());
    const auto draft = ParseDraftName(lock);
    if (!draft || draft->of.empty() || draft->writer.empty()) return std::nullopt;
    return lock;
}

/// The writer "PROCESS-THREAD" of a draft that a thread holds open until it has its name.
template <class Char>
std::basic_string<Char> ThreadWriter(uint32_t process, uint32_t thread) {
    const auto digits = [](uint32_t number) {
        std::basic_string<Char> text;
        do {
            text.insert(text.begin(), Char('0' + number % 10));
            number /= 10;
        } while (number != 0);
        return text;
    };
    return digits(process) + Char('-') + digits(thread);
}

/// The letters and digits that end a writer "PROGRAM-PROCESS-ENDING", and how many there are.
inline constexpr std::string_view kProgramWriterEndingLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
inline constexpr size_t kProgramWriterEndingLength = 8;

/// Whether a writer is "PROGRAM-PROCESS-ENDING", as a program names a draft that it holds by a lock: PROGRAM of
/// lowercase letters, PROCESS a decimal without a leading 0, and ENDING `kProgramWriterEndingLength` of
/// `kProgramWriterEndingLetters`.
template <class Char>
bool IsProgramWriter(std::basic_string_view<Char> writer) {
    const auto is_letter = [](Char c) { return c >= 'a' && c <= 'z'; };
    const auto is_digit = [](Char c) { return c >= '0' && c <= '9'; };
    const size_t first_dash = writer.find(Char('-'));
    const size_t last_dash = writer.rfind(Char('-'));
    if (first_dash == writer.npos || first_dash == 0 || last_dash == first_dash) return false;
    const auto program = writer.substr(0, first_dash);
    const auto process = writer.substr(first_dash + 1, last_dash - first_dash - 1);
    const auto ending = writer.substr(last_dash + 1);
    return std::all_of(program.begin(), program.end(), is_letter) && !process.empty() && process.front() != '0' &&
           std::all_of(process.begin(), process.end(), is_digit) && ending.size() == kProgramWriterEndingLength &&
           std::all_of(ending.begin(), ending.end(), [&](Char c) { return is_letter(c) || is_digit(c); });
}

/// The process of a writer "PROCESS-THREAD", two numbers in decimals without a leading 0; nothing for another writer.
template <class Char>
std::optional<uint32_t> ThreadWriterProcess(std::basic_string_view<Char> writer) {
    const auto number = [](std::basic_string_view<Char> digits) -> std::optional<uint32_t> {
        if (digits.empty() || digits.front() < '1' || digits.front() > '9') return std::nullopt;
        uint32_t value = 0;
        for (const Char digit : digits) {
            if (digit < '0' || digit > '9') return std::nullopt;
            if (value > (UINT32_MAX - 9) / 10) return std::nullopt;
            value = value * 10 + static_cast<uint32_t>(digit - '0');
        }
        return value;
    };
    const size_t dash = writer.find(Char('-'));
    if (dash == writer.npos || !number(writer.substr(dash + 1))) return std::nullopt;
    return number(writer.substr(0, dash));
}

}  // namespace oxar::drafts
