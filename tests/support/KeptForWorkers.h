#pragma once
// Objects that a worker thread of the code under test may still call after
// the test's own object is gone (a test that ended early, on a failed
// assertion). They are kept here until the test has stopped its workers and
// calls release().

#include <memory>
#include <mutex>
#include <vector>

namespace velmora::test {

// Any thread.
template <typename T>
class KeptForWorkers {
public:
    static void keep(std::shared_ptr<T> object) {
        std::lock_guard guard(lock());
        objects().push_back(std::move(object));
    }
    // Lets go of every object kept so far; call once no worker can reach one.
    static void release() {
        std::lock_guard guard(lock());
        objects().clear();
    }

private:
    static std::mutex& lock() {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::shared_ptr<T>>& objects() {
        static std::vector<std::shared_ptr<T>> kept;
        return kept;
    }
};

}  // namespace velmora::test
