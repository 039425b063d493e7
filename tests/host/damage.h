// Damaged copies of the files that the host reads, and the check that every command that reads one refuses it.
#pragma once

#include <cstring>
#include <map>
#include <optional>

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

/// The parts of a bundle of a compact cache, as docs/tile-cache.md gives them: a header of 32 bytes that ends with the
/// number of index entries and its checksum, an entry of 8 bytes for each tile, column by column, 0 where there is
/// none, and the records that the entries lead to, each with a header of 12 bytes before the tile's bytes.
struct BundleParts {
    static constexpr size_t kHeader = 32;
    static constexpr size_t kEntry = 8;
    static constexpr size_t kRecordHeader = 12;

    explicit BundleParts(const std::string& bytes) {
        const auto number = [&](size_t at, auto value) {
            std::memcpy(&value, bytes.data() + at, sizeof value);
            return value;
        };
        rows = number(12, int32_t{}) - number(8, int32_t{}) + 1;
        for (uint32_t entry = 0; entry < number(24, uint32_t{}); ++entry)
            offsets.push_back(number(kHeader + entry * kEntry, uint64_t{}));
    }

    int32_t rows = 0;
    std::vector<uint64_t> offsets;
};

/// A damage of one place of a bundle, and the index entry that it changed, if any.
struct BundleDamage {
    Damage damage;
    std::optional<size_t> entry;
};

/// Single bit flips that reach every part of a bundle: its header, the first bytes of each index entry, whether it
/// leads to a tile or not, and each record's header and bytes. A flip in the first two bytes of an entry that leads
/// nowhere makes it lead into the file.
inline std::vector<BundleDamage> BundleFlips(const std::string& bytes) {
    const BundleParts parts(bytes);
    std::vector<BundleDamage> damages;
    int bit = 0;
    const auto flip = [&](size_t position, const std::string& what, std::optional<size_t> entry = std::nullopt) {
        std::string flipped = bytes;
        flipped[position] = static_cast<char>(flipped[position] ^ (1 << bit));
        damages.push_back({{"bit " + std::to_string(bit) + " of byte " + std::to_string(position) + " (" + what + ")",
                            std::move(flipped)},
                           entry});
        bit = (bit + 3) % 8;
    };
    for (size_t at = 0; at < BundleParts::kHeader; at += 2) flip(at, "header");
    for (size_t entry = 0; entry < parts.offsets.size(); ++entry) {
        const size_t at = BundleParts::kHeader + entry * BundleParts::kEntry;
        const bool used = parts.offsets[entry] != 0;
        flip(at + entry % 2, used ? "entry of a tile" : "entry without a tile", entry);
        if (used) flip(at + 2, "entry of a tile", entry);
    }
    for (const uint64_t offset : parts.offsets) {
        if (offset == 0) continue;
        for (const size_t at : {0, 4, 8}) flip(offset + at, "record header");
        uint32_t length = 0;
        std::memcpy(&length, bytes.data() + offset + 4, sizeof length);
        for (const uint32_t at : {0U, length / 2, length - 1}) flip(offset + BundleParts::kRecordHeader + at, "tile");
    }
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
