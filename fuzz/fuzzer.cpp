/// libFuzzer's entry points. The first argument is a corpus folder, whose name chooses the target.
#include <cstdint>

#include "support/files.h"
#include "targets.h"

namespace {

oxar::fuzz::Target* target = nullptr;  // Never destroyed: the servers may be unloaded first.

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (*argc < 2) std::abort();
    const std::filesystem::path folder = (*argv)[1];
    target = oxar::fuzz::Targets().at(folder.filename())().release();
    std::filesystem::create_directories(folder);
    for (int number = 0; const std::string& seed : target->Seeds()) {
        oxar::test::WriteBytes(folder / ("seed-" + std::to_string(number++)), seed);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    target->Run({reinterpret_cast<const char*>(bytes), size});
    return 0;
}
