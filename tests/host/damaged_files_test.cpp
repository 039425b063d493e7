// Damages the files that the host reads, at many positions, and runs each command that reads them. A damaged file
// may never crash the host, hang it, or pass for a whole one: every run ends in a refusal of one line that names
// the file, and leaves no output behind.
#include <functional>

#include "host/damage.h"

namespace oxar::test {
namespace {

/// One kind of file that the host reads. The folder starts with "countries.gpkg" in it; `make` runs there first,
/// then `file` (a path in the folder) is damaged in each way that `damages` gives, and every command of `readers`
/// must refuse it with a line that holds `named` (by default the file's name).
struct Subject {
    std::string name;
    std::string make;
    std::string file;
    std::function<std::vector<Damage>(const std::string&)> damages;
    std::vector<std::string> readers;
    std::string named;
};

const Subject kSubjects[] = {
    {"saved map of one layer",
     "draw countries.gpkg --size 40x20 -o made.png --save map.oxm",
     "map.oxm",
     [](const std::string& bytes) { return FlipsAndCuts(bytes); },
     {"draw map.oxm --size 40x20 -o out.png", "table map.oxm"}},
    {"saved map of two layers with surrounds and labels",
     "draw countries.gpkg countries.gpkg --label name --color-by map_color --size 600x400 --legend --scale-bar line "
     "-o made.png --save map.oxm",
     "map.oxm",
     [](const std::string& bytes) { return FlipsAndCuts(bytes); },
     {"draw map.oxm -o out.png --size 600x400", "table map.oxm"}},
};

class DamagedFiles : public DamageTest, public testing::WithParamInterface<Subject> {};

TEST_P(DamagedFiles, AreRefusedByEveryReader) {
    const Subject& subject = GetParam();
    Succeeds(subject.make);
    for (const std::string& reader : subject.readers) Succeeds(reader);
    ExpectEveryDamageRefused(subject.file, subject.damages(ReadBytes(folder_ / subject.file)), subject.readers,
                             subject.named);
}

INSTANTIATE_TEST_SUITE_P(Host, DamagedFiles, testing::ValuesIn(kSubjects), [](const auto& info) {
    std::string name = info.param.name;
    std::ranges::replace_if(
        name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});

}  // namespace
}  // namespace oxar::test
