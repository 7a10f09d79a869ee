#include "services/NotificationCenter.h"

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::removeObserver(const void* observer)
{
    const std::lock_guard lock(mutex_);
    std::erase_if(observers_,
                  [observer](const Registration& registration) { return registration.observer == observer; });
}

void NotificationCenter::post(CFStringRef name, const void* object) const
{
    const Notification notification(object);
    const std::lock_guard lock(mutex_);
    for (const Registration& registration : observers_) {
        if (registration.name == name && (!registration.object || registration.object == object)) {
            registration.deliver(notification);
        }
    }
}

CFNotificationCenterRef CFNotificationCenterGetLocalCenter()
{
    return &NotificationCenter::defaultCenter();
}

void CFNotificationCenterPostNotification(CFNotificationCenterRef center, CFStringRef name,
                                          const void* object, const void*, bool)
{
    if (center && name) {
        center->post(name, object);
    }
}
