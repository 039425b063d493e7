#pragma once

#include <string>

#include "oxar/com/text.h"

namespace oxar {

/// Stands for a text of either width where a wide one is wanted. It converts a narrow one on first use, and does not
/// own the text that it is given.
class NarrowToWideString {
public:
    NarrowToWideString(const char* narrow) : narrow_(narrow) {}
    NarrowToWideString(const char16_t* wide) : wide_(wide) {}
    NarrowToWideString(const NarrowToWideString&) = delete;
    NarrowToWideString& operator=(const NarrowToWideString&) = delete;

    const char16_t* GetWide() {
        if (!wide_ && narrow_) wide_ = (copy_ = ToUtf16(narrow_)).c_str();
        return wide_;
    }

private:
    const char* narrow_ = nullptr;
    const char16_t* wide_ = nullptr;
    std::u16string copy_;
};

}  // namespace oxar
