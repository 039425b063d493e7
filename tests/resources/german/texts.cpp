// A localized string table with one entry.

#include <cstdint>

extern "C" const char16_t* oxarFindString(uint32_t number) {
    return number == 7088 ? u"Von %2 Stufen die %1." : nullptr;
}
