// The process's local notification center: named notifications, delivered
// at once on the posting thread to every observer registered for the name.
//
// Threads: any thread may add, remove and post at once; the list of
// registrations is guarded. A post calls the observers on its own thread
// with the list held, so an observer must not add or remove registrations
// from its callback, and once removeObserver returns its observer is called
// no more: it may then be destroyed.
#pragma once

#include "base/CFTypes.h"
#include "base/OutOfMemory.h"

#include <functional>
#include <mutex>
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
    // name whose object is object, or for any object when object is null,
    // until the observer is removed. Returns false, registering nothing, when
    // memory runs out.
    template <typename Observer>
    bool addObserver(Observer* observer, void (Observer::*selector)(const Notification&), CFStringRef name,
                     const void* object)
    {
        return OutOfMemoryAs(false, [&] {
            const std::lock_guard lock(mutex_);
            observers_.push_back(
                {observer, name, object, [observer, selector](const Notification& notification) {
                     (observer->*selector)(notification);
                 }});
            return true;
        });
    }

    // Removes every registration of observer, whatever its name and object.
    void removeObserver(const void* observer);

    void post(CFStringRef name, const void* object) const;

private:
    struct Registration {
        const void* observer;
        std::string name;
        const void* object;
        std::function<void(const Notification&)> deliver;
    };
    mutable std::mutex mutex_;
    std::vector<Registration> observers_;
};
using CFNotificationCenterRef = NotificationCenter*;

// The process's local center.
CFNotificationCenterRef CFNotificationCenterGetLocalCenter();

// Delivers the notification to its observers before returning. userInfo is
// not carried; delivery is always immediate.
void CFNotificationCenterPostNotification(CFNotificationCenterRef center, CFStringRef name,
                                          const void* object, const void* userInfo, bool deliverImmediately);
