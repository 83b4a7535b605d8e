// Running tmux: its path, the child's standard files, the command and its
// output.
#include "graphics/tmux_command.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace graphics {

std::string tmux_path() {
    const char *path = std::getenv("PATH");
    std::string dirs = path != nullptr && *path != '\0' ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t from = 0;
    // The <= lets a trailing colon count as one last empty entry: for "/bin:" (size 5) the second
    // round starts at 5, tries "./tmux", then from becomes 6 and the loop ends.
    while (from <= dirs.size()) {
        std::size_t colon = dirs.find(':', from);
        if (colon == std::string::npos) colon = dirs.size();
        // An empty entry is the current directory.
        std::string candidate =
            colon > from ? dirs.substr(from, colon - from) : std::string(1, '.');
        candidate += "/tmux";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        from = colon + 1;
    }
    return {};
}

void child_standard_files(int stdout_fd) {
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
        ::dup2(null_fd, STDIN_FILENO);
        ::dup2(stdout_fd >= 0 ? stdout_fd : null_fd, STDOUT_FILENO);
        ::dup2(null_fd, STDERR_FILENO);
        // With a standard descriptor closed at the start, open() may return 0, 1 or 2 itself;
        // closing that would undo the redirection.
        if (null_fd > STDERR_FILENO) ::close(null_fd);
    }
}

bool run_tmux(std::initializer_list<const char *> args, std::string &output) {
    output.clear();
    const std::string path = tmux_path();
    if (path.empty()) return false;
    // Path and argv are built before the fork, so the child allocates nothing.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>("tmux"));
    for (const char *a : args)
        argv.push_back(const_cast<char *>(a));
    argv.push_back(nullptr);
    int fds[2];
    // The pipe's own ends close at exec; the dup2 copy on standard output does not carry the flag
    // and stays open for tmux.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        child_standard_files(fds[1]);
        ::execve(path.c_str(), argv.data(), environ);
        // _exit skips the exit handlers and stdio buffers copied from the parent; 127 makes the
        // parent return false.
        _exit(127);
    }
    ::close(fds[1]);
    char buffer[256];
    // Read to the end before waiting: a child blocked on a full pipe would never exit. The end
    // comes only because the parent closed its write end too.
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!output.empty() && output.back() == '\n') output.pop_back();
    // Output collected before a failure stays in `output`, so callers go by the result.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace graphics
