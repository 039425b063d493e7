/// State that each thread has for itself.
#pragma once

#include <utility>

namespace oxar::suite {

/// The calling thread's `T`, made on first use and destroyed with the thread. Unlike a plain `thread_local` it can
/// still be asked for afterwards, as the destructors of static objects do; they get a new one.
template <class T>
T& PerThread() {
    thread_local T* instance = nullptr;
    struct Owner {
        ~Owner() { delete std::exchange(instance, nullptr); }
    };
    if (!instance) {
        instance = new T;
        thread_local const Owner owner;
    }
    return *instance;
}

}  // namespace oxar::suite
