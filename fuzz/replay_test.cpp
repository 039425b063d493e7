#include "support/files.h"
#include "support/testing.h"
#include "targets.h"

namespace oxar::fuzz {
namespace {

// What the fuzzers once found must do no harm; under the sanitizers, harm ends the program.
TEST(Fuzz, SeedsAreAcceptedAndEarlierFindingsAreSurvived) {
    for (const auto& [name, make] : Targets()) {
        const auto target = make();
        for (const std::string& seed : target->Seeds()) EXPECT_TRUE(target->Run(seed)) << name;
        std::error_code no_findings;
        for (const auto& file :
             std::filesystem::directory_iterator(test::SourceFile("fuzz/corpus") / name, no_findings)) {
            target->Run(test::ReadBytes(file));
        }
    }
}

}  // namespace
}  // namespace oxar::fuzz
