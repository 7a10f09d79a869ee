#include "command/Interrupts.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

namespace {

// Read by the handler, which may take only what is lock-free.
std::atomic<const char*> temporaries[kMaxTemporaries];
static_assert(std::atomic<const char*>::is_always_lock_free);

extern "C" void OnInterrupt(int signal)
{
    for (std::atomic<const char*>& slot : temporaries) {
        if (const char* path = slot.load()) {
            ::unlink(path);
        }
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

}  // namespace

void RemoveTemporariesOnInterrupt()
{
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction was {};
        if (::sigaction(signal, nullptr, &was) != 0 || was.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction handler {};
        handler.sa_handler = OnInterrupt;
        sigemptyset(&handler.sa_mask);
        sigaddset(&handler.sa_mask, SIGINT);
        sigaddset(&handler.sa_mask, SIGTERM);
        ::sigaction(signal, &handler, nullptr);
    }
}

void RemoveOnInterrupt(const char* path)
{
    for (std::atomic<const char*>& slot : temporaries) {
        const char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, path)) {
            return;
        }
    }
}

void KeepOnInterrupt(const char* path)
{
    for (std::atomic<const char*>& slot : temporaries) {
        const char* expected = path;
        slot.compare_exchange_strong(expected, nullptr);
    }
}
