#include "host/failure.h"

#include <algorithm>
#include <cstdio>

#include "oxar/com/errors.h"

namespace oxar::host {

void Check(HRESULT result, const std::string& subject) {
    std::string description = ToUtf8(ErrorText());
    if (SUCCEEDED(result)) return;
    if (description.empty()) {
        char code[32];
        std::snprintf(code, sizeof code, "failed with code 0x%08X", static_cast<unsigned>(result));
        description = code;
    }
    std::ranges::replace(description, '\n', ' ');
    throw Failure(description.find(subject) == std::string::npos ? subject + ": " + description : description);
}

}  // namespace oxar::host
