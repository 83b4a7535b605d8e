// Standard output sent into a pipe that a thread empties, as a terminal
// would: for measuring the graphics layer with a real driver writing real
// bytes, without a terminal and without disturbing the benchmark's output.
#pragma once

#include <atomic>
#include <string>
#include <thread>

class stdout_drain {
  public:
    // Redirects file descriptor 1 and starts reading; counts the bytes and
    // the occurrences of `marker` (e.g. the start of a sixel image).
    explicit stdout_drain(std::string marker);
    // Puts standard output back (if finish was not called).
    ~stdout_drain();
    stdout_drain(const stdout_drain &) = delete;
    stdout_drain &operator=(const stdout_drain &) = delete;

    // Puts standard output back and waits until everything written was read.
    void finish();

    long long bytes() const { return bytes_; }
    long long markers() const { return markers_; }

  private:
    void read_all(int fd);

    std::string marker_;
    int saved_stdout_ = -1;
    int read_end_ = -1;
    std::thread reader_;
    std::atomic<long long> bytes_{0};
    std::atomic<long long> markers_{0};
};
