/// What the implementations of the Windows functions share.
#pragma once

#include <unistd.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/os/handles.h"

namespace oxar::os {

/// Process-wide state that is never destroyed, since other libraries' destructors may still need it at exit.
template <class T>
T& Lasting() {
    static T* const state = new T;
    return *state;
}

/// Owns a file descriptor.
class Descriptor {
public:
    explicit Descriptor(int number = -1) : number_(number) {}
    Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
    Descriptor& operator=(Descriptor other) noexcept {
        std::swap(number_, other.number_);
        return *this;
    }
    ~Descriptor() {
        if (number_ >= 0) close(number_);
    }

    explicit operator bool() const { return number_ >= 0; }
    int Get() const { return number_; }

private:
    int number_;
};

/// Sets the thread's last error.
inline BOOL Fail(LONG error) {
    SetLastError(static_cast<DWORD>(error));
    return FALSE;
}

/// The Windows error number that stands for the present `errno`.
LONG ErrorFromErrno();

/// In UTF-8 and with forward slashes.
std::string NativePath(const WCHAR* path);

/// The value of an environment variable; empty when it is not set.
std::string Environment(const char* name);

/// Copies a text with its terminator and answers its length or, when it does not fit, the capacity that it needs.
DWORD CopyToBuffer(std::u16string_view text, WCHAR* buffer, DWORD capacity);

/// The form in which names are compared that are not to differ by case.
std::u16string UpperCase(std::u16string_view text);

}  // namespace oxar::os
