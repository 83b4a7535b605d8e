#include "bench/stdout_drain.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <unistd.h>

#include "services/console.h"

stdout_drain::stdout_drain(std::string marker) : marker_(std::move(marker)) {
    // What is buffered for the real standard output goes there first.
    std::cout.flush();
    std::fflush(stdout);
    services::flush_output();
    int ends[2];
    if (pipe(ends) != 0) return;
    saved_stdout_ = dup(STDOUT_FILENO);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
    read_end_ = ends[0];
    reader_ = std::thread([this] { read_all(read_end_); });
}

stdout_drain::~stdout_drain() {
    finish();
}

void stdout_drain::finish() {
    if (saved_stdout_ < 0) return;
    services::flush_output();
    // The pipe's last write end closes here, so the reader sees its end.
    dup2(saved_stdout_, STDOUT_FILENO);
    close(saved_stdout_);
    saved_stdout_ = -1;
    if (reader_.joinable()) reader_.join();
    close(read_end_);
    read_end_ = -1;
}

void stdout_drain::read_all(int fd) {
    std::string tail; // the end of the previous read, for a marker cut in two
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes_ += n;
        std::string text = tail;
        text.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t at = text.find(marker_); at != std::string::npos;
             at = text.find(marker_, at + 1))
            ++markers_;
        const std::size_t keep = marker_.size() > 1 ? marker_.size() - 1 : 0;
        tail = text.size() > keep ? text.substr(text.size() - keep) : text;
    }
}
