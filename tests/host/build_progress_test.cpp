/*
 * Compares the progress line of a build, as exact text, with a table of tile counts and elapsed
 * seconds.
 */
#include "host/build_progress.h"

#include <gmock/gmock.h>

namespace oxar::host {
namespace {

TEST(BuildProgress, SaysHowManyTilesAreDoneOfAllHowFastAndHowLongStill) {
    const struct {
        // A count above the total is capped before the speed is worked out: 1,400 in 4 s gives 341
        // tiles/s, not 350.
        int64_t done, total;
        double seconds;
        // The time left rounds up: 765,433 tiles at 1,234,567 per 600 s need 372.0007 s, shown as
        // 6:13.
        const char* line;
    } cases[] = {
        {0, 1365, 0, "0 of 1,365 tiles, 0.0 %"},
        {0, 1365, 3, "0 of 1,365 tiles, 0.0 %"},
        {683, 1365, 2, "683 of 1,365 tiles, 50.0 %, 342 tiles/s, 0:02 left"},
        {1364, 1365, 100, "1,364 of 1,365 tiles, 99.9 %, 14 tiles/s, 0:01 left"},
        {1234567, 2000000, 600, "1,234,567 of 2,000,000 tiles, 61.7 %, 2,058 tiles/s, 6:13 left"},
        {1, 100000, 10, "1 of 100,000 tiles, 0.0 %, 0.1 tiles/s, 277:46:30 left"},
        {1365, 1365, 4, "1,365 of 1,365 tiles, 100.0 %, 341 tiles/s, 0:00 left"},
        // Jobs that share a border may both pass its tiles.
        {1400, 1365, 4, "1,365 of 1,365 tiles, 100.0 %, 341 tiles/s, 0:00 left"},
        {0, 0, 1, "0 of 0 tiles, 100.0 %"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatBuildProgress(c.done, c.total, c.seconds), c.line);
}

}  // namespace
}  // namespace oxar::host
