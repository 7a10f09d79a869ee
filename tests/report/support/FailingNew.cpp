// An operator new that fails as told, for a program run with this library
// preloaded (LD_PRELOAD): QUORL_FAILING_NEW="N" fails the Nth allocation the
// program's main makes, "N+" every one from the Nth on; QUORL_COUNTING_NEW=FILE
// writes how many main made to FILE once it returns. Allocations before main
// (the libraries' own initialization) are neither counted nor failed.

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

long failingNth = 0;  // 0: none fails
bool failingOnward = false;
std::atomic<bool> armed{false};
std::atomic<long> allocations{0};

using Main = int (*)(int, char**, char**);
Main realMain = nullptr;

int ArmedMain(int argc, char** argv, char** environment)
{
    if (const char* failing = std::getenv("QUORL_FAILING_NEW")) {
        char* end = nullptr;
        failingNth = std::strtol(failing, &end, 10);
        failingOnward = end && *end == '+';
    }
    armed = true;
    const int status = realMain(argc, argv, environment);
    armed = false;
    if (const char* path = std::getenv("QUORL_COUNTING_NEW")) {
        if (std::FILE* file = std::fopen(path, "w")) {
            std::fprintf(file, "%ld\n", allocations.load());
            std::fclose(file);
        }
    }
    return status;
}

}  // namespace

// The C library's start of the program, which calls main: here it calls it
// armed.
extern "C" int __libc_start_main(Main main, int argc, char** argv, void (*init)(), void (*fini)(),
                                 void (*rtldFini)(), void* stackEnd)
{
    using Start = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*);
    const auto start = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "__libc_start_main"));
    realMain = main;
    return start(ArmedMain, argc, argv, init, fini, rtldFini, stackEnd);
}

void* operator new(std::size_t size)
{
    if (armed) {
        const long n = ++allocations;
        if (failingNth > 0 && (n == failingNth || (failingOnward && n > failingNth))) {
            throw std::bad_alloc();
        }
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
