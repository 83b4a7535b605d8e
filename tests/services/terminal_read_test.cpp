// The blocking read of the key waits: a resize or a stop's end wakes it,
// also when it came before the wait began, so that the screen is repainted
// at once and not at the next key.
#include "services/terminal.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

// Standard input from a pipe for the scope; a byte arrives on it after
// `late_ms` unless the scope has ended, so that a read that fails to wake
// returns that byte instead of hanging the test.
class input_from_pipe {
  public:
    explicit input_from_pipe(int late_ms) {
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        EXPECT_EQ(pipe(done_), 0);
        saved_ = dup(STDIN_FILENO);
        dup2(ends[0], STDIN_FILENO);
        close(ends[0]);
        write_end_ = ends[1];
        late_ = std::thread([this, late_ms] {
            pollfd done{done_[0], POLLIN, 0};
            if (poll(&done, 1, late_ms) == 0) {
                EXPECT_EQ(write(write_end_, "k", 1), 1);
            }
        });
    }
    ~input_from_pipe() {
        close(done_[1]);
        late_.join();
        close(done_[0]);
        close(write_end_);
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }
    input_from_pipe(const input_from_pipe &) = delete;
    input_from_pipe &operator=(const input_from_pipe &) = delete;

  private:
    int saved_ = -1, write_end_ = -1;
    int done_[2] = {-1, -1}; // closed at the end of the scope: no byte then
    std::thread late_;
};

void note_resize(int) {
    services::terminal_note_resize();
}

using clock_type = std::chrono::steady_clock;

long long ms_since(clock_type::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - start).count();
}

TEST(TerminalRead, AResizeWakesTheWaitForever) {
    struct sigaction action {};
    action.sa_handler = note_resize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    struct sigaction old {};
    ASSERT_EQ(sigaction(SIGWINCH, &action, &old), 0);
    services::terminal_take_events();
    char byte = 0;

    {
        SCOPED_TRACE("the resize came before the wait: no wait at all");
        input_from_pipe input(3000);
        ::raise(SIGWINCH);
        const auto start = clock_type::now();
        EXPECT_EQ(services::terminal_read(&byte, 1, -1), 0);
        EXPECT_LT(ms_since(start), 1000);
        EXPECT_EQ(services::terminal_take_events(), services::terminal_resized);
    }
    {
        SCOPED_TRACE("the resize came during the wait");
        input_from_pipe input(3000);
        const pthread_t reader = pthread_self();
        std::thread resize([reader] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            pthread_kill(reader, SIGWINCH);
        });
        const auto start = clock_type::now();
        EXPECT_EQ(services::terminal_read(&byte, 1, -1), 0);
        EXPECT_LT(ms_since(start), 2000);
        resize.join();
        EXPECT_EQ(services::terminal_take_events(), services::terminal_resized);
    }
    {
        SCOPED_TRACE("a wait with a time limit leaves the event for later");
        input_from_pipe input(300);
        services::terminal_note_resize();
        EXPECT_EQ(services::terminal_read(&byte, 1, 1000), 1);
        EXPECT_EQ(byte, 'k');
        EXPECT_EQ(services::terminal_take_events(), services::terminal_resized);
    }
    sigaction(SIGWINCH, &old, nullptr);
}

} // namespace
