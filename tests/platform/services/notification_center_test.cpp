// The local notification center: delivery before the post returns, to every
// observer of the name, with the object posted.

#include "services/NotificationCenter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Observer {
    std::vector<const void*> received;
    void update(const Notification& notification) { received.push_back(notification.object()); }
};

// Registrations last for the process, so the observers do too, and the names
// are this test's own.
TEST(NotificationCenterTest, DeliversToEveryObserverOfTheNameAtOnce)
{
    static Observer any;
    static Observer alsoAny;
    static Observer onlyFirst;
    static Observer otherName;
    static const int first = 1;
    static const int second = 2;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(&any, &Observer::update, "test.delivery", nullptr);
    center.addObserver(&alsoAny, &Observer::update, "test.delivery", nullptr);
    center.addObserver(&onlyFirst, &Observer::update, "test.delivery", &first);
    center.addObserver(&otherName, &Observer::update, "test.other", nullptr);
    ASSERT_EQ(CFNotificationCenterGetLocalCenter(), &center);

    CFNotificationCenterPostNotification(&center, "test.delivery", &first, nullptr, true);
    EXPECT_EQ(any.received.size(), 1u) << "delivered before the post returns";
    CFNotificationCenterPostNotification(&center, "test.delivery", &second, nullptr, true);

    const std::vector<const void*> both = {&first, &second};
    EXPECT_EQ(any.received, both);
    EXPECT_EQ(alsoAny.received, both);
    EXPECT_EQ(onlyFirst.received, std::vector<const void*>{&first});
    EXPECT_TRUE(otherName.received.empty());
}

}  // namespace
