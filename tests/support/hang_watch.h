#pragma once
// Fails the run when one test goes on for far longer than any test takes on
// a loaded machine: that is a hang, and it is named. A slow but healthy run
// never meets it (there is no limit on the whole binary's time). Shared by
// the tests' mains.
#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace testsupport {

class HangWatch : public ::testing::EmptyTestEventListener {
public:
    explicit HangWatch(std::chrono::seconds limit) : limit_(limit), thread_([this] { watch(); }) { }
    ~HangWatch() override
    {
        {
            std::lock_guard<std::mutex> l(m_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

    void OnTestStart(const ::testing::TestInfo& t) override
    {
        std::lock_guard<std::mutex> l(m_);
        name_ = std::string(t.test_suite_name()) + "." + t.name();
        since_ = std::chrono::steady_clock::now();
        running_ = true;
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::lock_guard<std::mutex> l(m_);
        running_ = false;
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> l(m_);
        while (!done_) {
            cv_.wait_for(l, std::chrono::seconds(1));
            if (running_ && std::chrono::steady_clock::now() - since_ > limit_) {
                std::fprintf(stderr, "\n%s has run for more than %lld s: stopped as hung\n", name_.c_str(),
                             static_cast<long long>(limit_.count()));
                std::fflush(stderr);
                ::_exit(124);
            }
        }
    }

    const std::chrono::seconds limit_;
    std::mutex m_;
    std::condition_variable cv_;
    std::string name_;
    std::chrono::steady_clock::time_point since_;
    bool running_ = false;
    bool done_ = false;
    std::thread thread_;
};

// Appends the watch to the run's listeners, with the limit of
// NUBRA_TEST_HANG_SECONDS (600 s when unset).
inline void watchForHangs()
{
    bool ok = false;
    const int limit = qEnvironmentVariableIntValue("NUBRA_TEST_HANG_SECONDS", &ok);
    ::testing::UnitTest::GetInstance()->listeners().Append(
        new HangWatch(std::chrono::seconds(ok && limit > 0 ? limit : 600)));
}

} // namespace testsupport
