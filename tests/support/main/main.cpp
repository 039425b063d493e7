/// Runs the tests with a registry of their own, and fails each test that leaves an object of a server alive.
#include <dlfcn.h>

#include <cstdlib>
#include <set>

#include "support/files.h"
#include "support/testing.h"

namespace oxar::test {
namespace {

bool HasLiveObjects(const char* server) {
    void* library = dlopen(BuiltFile(server).c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return false;
    const bool alive = reinterpret_cast<DllCanUnloadNowFunction*>(dlsym(library, "DllCanUnloadNow"))() != S_OK;
    dlclose(library);
    return alive;
}

class LeakCheck : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override {
        for (const char* server : {"lib/liboxarCarto.so", "lib/liboxarSuite.so"}) {
            // Later tests would only repeat the first one's leak.
            if (HasLiveObjects(server) && reported_.insert(server).second)
                ADD_FAILURE() << server << " has objects left";
        }
    }

    std::set<std::string> reported_;
};

}  // namespace
}  // namespace oxar::test

int main(int argc, char** argv) {
    const oxar::test::TempFolder settings;
    setenv("OXAR_REGISTRY", (settings / "registry").c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new oxar::test::LeakCheck);
    return RUN_ALL_TESTS();
}
