/// Put before the C library of a program, signals the program itself at a chosen moment of its work: right after it
/// has renamed a file or folder whose name ends in OXAR_TEST_RENAMED, renamed one to a name that ends in
/// OXAR_TEST_RENAMED_TO, opened a file whose name holds OXAR_TEST_OPENED, or deleted a file whose name ends in
/// OXAR_TEST_DELETED, with the signal numbered OXAR_TEST_SIGNAL; with OXAR_TEST_ONCE set, only the first time. With
/// OXAR_TEST_HOLD set, the thread that did so goes no further, so the program ends there as its other threads end it.
/// So a test can stop a program at that exact moment, whatever the speed of the machine.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<bool> signalled = false;

void Signal(int number) {
    if (std::getenv("OXAR_TEST_ONCE") && signalled.exchange(true)) return;
    kill(getpid(), number);
    while (std::getenv("OXAR_TEST_HOLD")) pause();
}

void SignalWhenNamed(const char* from, const char* setting = "OXAR_TEST_RENAMED") {
    const char* name = std::getenv(setting);
    const char* number = std::getenv("OXAR_TEST_SIGNAL");
    if (!name || !number || !from) return;
    const size_t length = std::strlen(from);
    const size_t name_length = std::strlen(name);
    if (length < name_length || std::strcmp(from + length - name_length, name) != 0) return;
    Signal(std::atoi(number));
}

void SignalWhenOpened(const char* path) {
    const char* part = std::getenv("OXAR_TEST_OPENED");
    const char* number = std::getenv("OXAR_TEST_SIGNAL");
    if (!part || !number || !path || !std::strstr(path, part)) return;
    Signal(std::atoi(number));
}

template <class Open>
int OpenThenSignal(const char* symbol, const char* path, int flags, va_list rest) {
    static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, symbol));
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(rest, mode_t) : 0;
    const int result = next(path, flags, mode);
    if (result >= 0) SignalWhenOpened(path);
    return result;
}

}  // namespace

extern "C" int renameat2(int from_folder, const char* from, int to_folder, const char* to, unsigned int flags) {
    using Rename = int (*)(int, const char*, int, const char*, unsigned int);
    static const auto next = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat2"));
    const int result = next(from_folder, from, to_folder, to, flags);
    if (result == 0) SignalWhenNamed(from);
    if (result == 0) SignalWhenNamed(to, "OXAR_TEST_RENAMED_TO");
    return result;
}

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const auto next = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    const int result = next(from, to);
    if (result == 0) SignalWhenNamed(from);
    if (result == 0) SignalWhenNamed(to, "OXAR_TEST_RENAMED_TO");
    return result;
}

extern "C" int open(const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const int result = OpenThenSignal<int (*)(const char*, int, ...)>("open", path, flags, rest);
    va_end(rest);
    return result;
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const int result = OpenThenSignal<int (*)(const char*, int, ...)>("open64", path, flags, rest);
    va_end(rest);
    return result;
}

extern "C" int unlink(const char* path) {
    using Unlink = int (*)(const char*);
    static const auto next = reinterpret_cast<Unlink>(dlsym(RTLD_NEXT, "unlink"));
    const int result = next(path);
    if (result == 0) SignalWhenNamed(path, "OXAR_TEST_DELETED");
    return result;
}
