// The process's local notification center: named notifications, delivered
// at once on the posting thread to every observer registered for the name.
// Also the number objects that notifications carry.
#pragma once

#include "FileURL.h"

#include <functional>
#include <string>
#include <vector>

// A number object holding one 32-bit float.
struct CFNumber {
    float value;
    float floatValue() const { return value; }
};
using CFNumberRef = const CFNumber*;

enum CFNumberType { kCFNumberFloatType = 1 };

// Makes a number from the float valuePtr points to. Returns null only when
// memory runs out. Release it with CFRelease.
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* valuePtr);
void CFRelease(CFNumberRef number);

// What an observer receives.
class Notification {
public:
    Notification(CFStringRef name, const void* object) : name_(name), object_(object) {}
    CFStringRef name() const { return name_; }
    const void* object() const { return object_; }

private:
    CFStringRef name_;
    const void* object_;
};

class NotificationCenter {
public:
    // The center that observers register with; the same as the local center.
    static NotificationCenter& defaultCenter();

    // Calls (observer->*selector)(notification) for every notification called
    // name whose object is object, or for any object when object is null.
    template <typename Observer>
    void addObserver(Observer* observer, void (Observer::*selector)(const Notification&),
                     CFStringRef name, const void* object)
    {
        observers_.push_back({name, object, [observer, selector](const Notification& notification) {
                                  (observer->*selector)(notification);
                              }});
    }

    void post(CFStringRef name, const void* object) const;

private:
    struct Registration {
        std::string name;
        const void* object;
        std::function<void(const Notification&)> deliver;
    };
    std::vector<Registration> observers_;
};
using CFNotificationCenterRef = NotificationCenter*;

// The process's local center.
CFNotificationCenterRef CFNotificationCenterGetLocalCenter();

// Delivers the notification to its observers before returning. userInfo is
// not carried; delivery is always immediate.
void CFNotificationCenterPostNotification(CFNotificationCenterRef center, CFStringRef name,
                                          const void* object, const void* userInfo,
                                          bool deliverImmediately);
