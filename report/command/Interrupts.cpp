#include "command/Interrupts.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>

namespace {

// Read by the handler, which may take only what is lock-free.
std::atomic<const char*> temporaries[kMaxTemporaries];
static_assert(std::atomic<const char*>::is_always_lock_free);

void RemoveTemporaries()
{
    for (std::atomic<const char*>& slot : temporaries) {
        if (const char* path = slot.load()) {
            ::unlink(path);
        }
    }
}

extern "C" void OnInterrupt(int signal)
{
    RemoveTemporaries();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

// The handler std::terminate had before, which words any other end.
std::terminate_handler previousOnTerminate = nullptr;

// Allocates nothing: memory may have run out.
[[noreturn]] void OnTerminate()
{
    RemoveTemporaries();
    bool outOfMemory = false;
    if (const std::exception_ptr exception = std::current_exception()) {
        try {
            std::rethrow_exception(exception);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        } catch (const std::length_error&) {
            outOfMemory = true;
        } catch (...) {
        }
    }
    if (!outOfMemory) {
        if (previousOnTerminate) {
            previousOnTerminate();
        }
        std::abort();
    }
    static constexpr char kMessage[] = "quorl-report: out of memory\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    std::_Exit(2);
}

}  // namespace

void RemoveTemporariesOnTerminate()
{
    if (const std::terminate_handler previous = std::set_terminate(OnTerminate); previous != OnTerminate) {
        previousOnTerminate = previous;
    }
}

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
