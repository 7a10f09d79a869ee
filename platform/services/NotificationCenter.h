// The process's local notification center: named notifications, delivered
// at once on the posting thread to every observer registered for the name.
#pragma once

#include "base/CFTypes.h"
#include "base/OutOfMemory.h"

#include <functional>
#include <string>
#include <vector>

// What an observer receives.
class Notification {
public:
    explicit Notification(const void* object) : object_(object) {}
    const void* object() const { return object_; }

private:
    const void* object_;
};

class NotificationCenter {
public:
    // The center that observers register with; the same as the local center.
    static NotificationCenter& defaultCenter();

    // Calls (observer->*selector)(notification) for every notification called
    // name whose object is object, or for any object when object is null.
    // Returns false, registering nothing, when memory runs out.
    template <typename Observer>
    bool addObserver(Observer* observer, void (Observer::*selector)(const Notification&), CFStringRef name,
                     const void* object)
    {
        return OutOfMemoryAs(false, [&] {
            observers_.push_back({name, object, [observer, selector](const Notification& notification) {
                                      (observer->*selector)(notification);
                                  }});
            return true;
        });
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
                                          const void* object, const void* userInfo, bool deliverImmediately);
