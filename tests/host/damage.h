// Damaged copies of the files that the host reads, and the check that every command that reads one refuses it.
#pragma once

#include <map>

#include "host/host_test.h"

namespace oxar::test {

/// A damaged copy of a file: what was done to it, and the bytes it has then.
struct Damage {
    std::string what;
    std::string bytes;
};

/// One bit flipped in each of `count` bytes spread evenly over the file, the bit moving from byte to byte.
inline std::vector<Damage> BitFlips(const std::string& bytes, size_t count) {
    std::vector<Damage> damages;
    for (size_t i = 0; i < count && !bytes.empty(); ++i) {
        const size_t position = i * bytes.size() / count;
        const int bit = static_cast<int>(i % 8);
        std::string flipped = bytes;
        flipped[position] = static_cast<char>(flipped[position] ^ (1 << bit));
        damages.push_back({"bit " + std::to_string(bit) + " of byte " + std::to_string(position), flipped});
    }
    return damages;
}

/// The file cut short at `count` lengths spread evenly from empty to one byte short.
inline std::vector<Damage> Truncations(const std::string& bytes, size_t count) {
    std::vector<Damage> damages;
    for (size_t i = 0; i < count && !bytes.empty(); ++i) {
        const size_t length = i * bytes.size() / count;
        damages.push_back({"cut to " + std::to_string(length) + " bytes", bytes.substr(0, length)});
    }
    return damages;
}

inline std::vector<Damage> FlipsAndCuts(const std::string& bytes, size_t flips = 96, size_t cuts = 24) {
    std::vector<Damage> damages = BitFlips(bytes, flips);
    for (Damage& cut : Truncations(bytes, cuts)) damages.push_back(std::move(cut));
    return damages;
}

class DamageTest : public HostTest {
protected:
    /// Long enough for the slowest reader on a loaded machine; a hang ends here with exit 124.
    static constexpr int kSecondsAllowed = 60;

    /// Writes each damaged copy over `file` (a path in the folder) and runs every reader on it. Each run must end
    /// with exit 1 and one line that holds `named` (by default the file's own name), and leave every file of the
    /// folder as it was: no crash, no hang, and no output that could pass for a result.
    void ExpectEveryDamageRefused(const std::string& file, const std::vector<Damage>& damages,
                                  const std::vector<std::string>& readers, std::string named = {}) const {
        if (named.empty()) named = std::filesystem::path(file).filename().string();
        for (const Damage& damage : damages) {
            WriteBytes(folder_ / file, damage.bytes);
            for (const std::string& reader : readers) ExpectRefused(reader, file + " with " + damage.what, named);
        }
    }

    void ExpectRefused(const std::string& reader, const std::string& what, const std::string& named) const {
        const Listing before = Contents();
        const CommandResult result = Shell("timeout " + std::to_string(kSecondsAllowed) + " '" +
                                           BuiltFile("bin/oxarmap").string() + "' " + reader);
        const std::string told = reader + ", " + what + ":\n" + result.output;
        EXPECT_EQ(result.exit_code, 1) << told;
        EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << told;
        EXPECT_THAT(result.output, testing::HasSubstr(named)) << told;
        const Listing after = Contents();
        EXPECT_EQ(after, before) << told;
        for (const auto& [left, stamp] : after) {
            if (!before.contains(left)) std::filesystem::remove_all(folder_ / left);
        }
    }

private:
    /// Each path in the folder, relative to it, with the size and time of its last change.
    using Listing = std::map<std::filesystem::path, std::pair<uintmax_t, std::filesystem::file_time_type>>;

    Listing Contents() const {
        Listing listing;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Path())) {
            listing[entry.path().lexically_relative(folder_.Path())] = {entry.is_regular_file() ? entry.file_size() : 0,
                                                                        entry.last_write_time()};
        }
        return listing;
    }
};

}  // namespace oxar::test
