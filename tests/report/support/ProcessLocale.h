// A test's process locale, for the writers that must not follow it.
#pragma once

#include <clocale>

// The process's locale set for as long as it lives, and the C locale again
// after.
class ProcessLocale {
public:
    explicit ProcessLocale(const char* name) : set_(std::setlocale(LC_ALL, name) != nullptr) {}
    ~ProcessLocale() { std::setlocale(LC_ALL, "C"); }
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;
    bool set() const { return set_; }

private:
    bool set_;
};
