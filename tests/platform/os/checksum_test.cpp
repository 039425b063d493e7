#include "platform/os/checksum.h"
#include "support/testing.h"

namespace oxar::test {
namespace {

DWORD Crc(std::string_view text, DWORD initial = 0) {
    return RtlComputeCrc32(initial, reinterpret_cast<const BYTE*>(text.data()), static_cast<int>(text.size()));
}

// The check value of the CRC-32 that zlib and PNG use is the checksum of "123456789".
TEST(Checksum, IsTheCrc32OfZlibAndGoesOnFromAnEarlierOne) {
    EXPECT_EQ(Crc("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc("6789", Crc("12345")), 0xCBF43926u);
    EXPECT_EQ(Crc("", 0xCBF43926u), 0xCBF43926u);
    EXPECT_EQ(Crc(""), 0u);
}

}  // namespace
}  // namespace oxar::test
