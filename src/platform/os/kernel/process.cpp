/*
 * Answers questions about the process and its user: the last error, the ids, environment variables
 * and two locale facts, along with upper-casing of text. Locale answers are made anew from the
 * environment at each call, and results reach the caller through CopyToBuffer.
 */
#include <langinfo.h>

#include <clocale>
#include <cwctype>

#include "oxar/com/text.h"
#include "platform/os/kernel/posix.h"
#include "platform/os/modules.h"

using namespace oxar;
using namespace oxar::os;

namespace {

// One for each thread, so a failure in one thread cannot overwrite another's error.
thread_local DWORD last_error = 0;

std::string DecimalSeparator() {
    // The empty name selects the locale that the environment asks for, without changing the locale
    // of the process.
    const locale_t user_locale = newlocale(LC_NUMERIC_MASK, "", nullptr);
    if (!user_locale) return ".";
    std::string separator = nl_langinfo_l(RADIXCHAR, user_locale);
    freelocale(user_locale);
    return separator;
}

/// "de" for the locale "de_CH.UTF-8".
std::string UserLanguage() {
    // The first variable that is not empty decides, even if it names no language.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string name = Environment(variable);
        if (name.empty()) continue;
        // "de_CH.UTF-8" is cut at the underscore; "C" has no lower-case start, leaves nothing and
        // so counts as "en".
        const std::string language = name.substr(0, name.find_first_not_of("abcdefghijklmnopqrstuvwxyz"));
        return language.empty() ? "en" : language;
    }
    return "en";
}

}  // namespace

DWORD GetLastError() {
    return last_error;
}

void SetLastError(DWORD error) {
    last_error = error;
}

DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(getpid());
}

DWORD GetCurrentThreadId() {
    return static_cast<DWORD>(gettid());
}

DWORD GetEnvironmentVariableW(const WCHAR* name, WCHAR* value, DWORD capacity) {
    return CopyToBuffer(ToUtf16(Environment(ToUtf8(name).c_str())), value, capacity);
}

int GetLocaleInfoW(DWORD /*locale*/, DWORD item, WCHAR* text, int capacity) {
    if (item != LOCALE_SDECIMAL && item != LOCALE_SISO639LANGNAME) return Fail(ERROR_INVALID_PARAMETER);
    const std::u16string value = ToUtf16(item == LOCALE_SDECIMAL ? DecimalSeparator() : UserLanguage());
    // A capacity of 0 only asks for the size. The result counts the terminator: "." needs a
    // capacity of 2 and answers 2.
    if (capacity > 0 && CopyToBuffer(value, text, static_cast<DWORD>(capacity)) != value.size()) {
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    return static_cast<int>(value.size()) + 1;
}

DWORD CharUpperBuffW(WCHAR* text, DWORD length) {
    for (WCHAR* c = text; c != text + length; ++c) {
        if (*c >= u'a' && *c <= u'z') {
            *c = static_cast<WCHAR>(*c - u'a' + u'A');
        } else if (*c >= 0x80) {
            // A fixed locale, so that names compare alike whatever the user's settings; it is made
            // once and kept.
            static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
            if (unicode) *c = static_cast<WCHAR>(towupper_l(*c, unicode));
        }
    }
    return length;
}
