// The local notification center: delivery before the post returns, to every
// observer of the name, with the object posted, until the observer is
// removed; posts from several threads while others register and remove.

#include "services/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Observer {
    std::vector<const void*> received;
    void update(const Notification& notification) { received.push_back(notification.object()); }
};

// The names are each test's own: the center is the process's.
TEST(NotificationCenterTest, DeliversToEveryObserverOfTheNameAtOnce)
{
    Observer any;
    Observer alsoAny;
    Observer onlyFirst;
    Observer otherName;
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

    for (const Observer* observer : {&any, &alsoAny, &onlyFirst, &otherName}) {
        center.removeObserver(observer);
    }
}

TEST(NotificationCenterTest, ARemovedObserverIsCalledNoMore)
{
    Observer kept;
    Observer removed;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(&kept, &Observer::update, "test.removal", nullptr);
    center.addObserver(&removed, &Observer::update, "test.removal", nullptr);
    center.addObserver(&removed, &Observer::update, "test.removal.other", nullptr);
    center.post("test.removal", nullptr);
    center.removeObserver(&removed);
    center.removeObserver(&removed);  // no longer there: nothing happens
    center.post("test.removal", nullptr);
    center.post("test.removal.other", nullptr);
    EXPECT_EQ(kept.received.size(), 2u);
    EXPECT_EQ(removed.received.size(), 1u) << "every registration of the observer goes";
    center.removeObserver(&kept);
    center.post("test.removal", nullptr);
    EXPECT_EQ(kept.received.size(), 2u);
}

// Posts from several threads reach an observer registered throughout as
// many times as they were made, while another thread registers and removes
// observers of its own (the list they share grows and shrinks under them).
TEST(NotificationCenterTest, ThreadsPostWhileObserversComeAndGo)
{
    struct Counter {
        std::atomic<int> calls{0};
        void update(const Notification&) { ++calls; }
    };
    constexpr int kThreads = 4;
    constexpr int kPosts = 5000;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    Counter throughout;
    center.addObserver(&throughout, &Counter::update, "test.threads", nullptr);
    std::atomic<bool> posting{true};
    std::atomic<bool> churning{false};
    std::thread churn([&] {
        std::vector<Counter> passing(8);
        while (posting) {
            for (Counter& counter : passing) {
                center.addObserver(&counter, &Counter::update, "test.threads", nullptr);
            }
            churning = true;
            for (Counter& counter : passing) {
                center.removeObserver(&counter);
            }
        }
    });
    std::vector<std::thread> posters;
    for (int i = 0; i < kThreads; ++i) {
        posters.emplace_back([&] {
            // The posts begin once the list is changing under them.
            while (!churning) {
                std::this_thread::yield();
            }
            for (int post = 0; post < kPosts; ++post) {
                center.post("test.threads", nullptr);
            }
        });
    }
    for (std::thread& poster : posters) {
        poster.join();
    }
    posting = false;
    churn.join();
    center.removeObserver(&throughout);
    EXPECT_EQ(throughout.calls, kThreads * kPosts);
}

}  // namespace
