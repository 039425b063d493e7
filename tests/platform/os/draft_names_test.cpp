#include "platform/os/draft_names.h"
#include "support/testing.h"

namespace oxar::test {
namespace {

// Each writer's cleanup tells drafts apart by these answers: a claim must never pass for a writer's own draft, nor
// the other way round, and a file that merely ends like a draft is none.
TEST(DraftNames, TellWhatADraftBecomesAndWhoWritesIt) {
    struct Case {
        std::string_view name;
        bool draft;
        std::string_view of;
        std::string_view writer;
    };
    const Case cases[] = {
        {"1.png.part", true, "1.png", ""},
        {"0_0.bundle.part", true, "0_0.bundle", ""},
        {"conf.xml.12-345.part", true, "conf.xml", "12-345"},
        {"map.png.oxarmap-12-ab3f.part", true, "map.png", "oxarmap-12-ab3f"},
        {"map.png.oxarmap-12-ab3f.part.12-12.part", true, "map.png.oxarmap-12-ab3f.part", "12-12"},
        {"my-map.part", true, "my-map", ""},
        {".oxarmap-12-ab3f.part", true, ".oxarmap-12-ab3f", ""},
        {"map.png.-.part", true, "map.png", "-"},
        {".part", false, "", ""},
        {"map.part.png", false, "", ""},
        {"map.partx", false, "", ""},
        {"map.png", false, "", ""},
    };
    for (const Case& test : cases) {
        const auto draft = drafts::ParseDraftName(test.name);
        ASSERT_EQ(draft.has_value(), test.draft) << test.name;
        if (!draft) continue;
        EXPECT_EQ(draft->of, test.of) << test.name;
        EXPECT_EQ(draft->writer, test.writer) << test.name;
        EXPECT_EQ(drafts::DraftNameOf(draft->of, draft->writer), test.name) << test.name;
    }
    EXPECT_EQ(drafts::ParseDraftName<char16_t>(u"conf.xml.1-2.part")->writer, u"1-2");
}

TEST(DraftNames, TakeAThreadsWriterOnlyAsTwoNumbers) {
    EXPECT_EQ(drafts::ThreadWriterProcess<char>("12-345"), 12U);
    EXPECT_EQ(drafts::ThreadWriterProcess<char16_t>(u"4194304-1"), 4194304U);
    for (const std::string_view writer :
         {"012-3", "12-03", "12-", "-3", "12-3-4", "12-3x", "oxarmap-12-3", "99999999999-1", ""}) {
        EXPECT_FALSE(drafts::ThreadWriterProcess(writer)) << writer;
    }
}

}  // namespace
}  // namespace oxar::test
