// A tmux server of a test's own: its socket in a fresh temporary folder (not
// in /tmp/tmux-UID), so that no other tmux is reached and nothing is left
// behind. The destructor kills the server and removes the folder with the
// socket, whether the test passed or failed.
#pragma once

#include <string>

namespace test_support {

class private_tmux {
  public:
    private_tmux();
    ~private_tmux();
    private_tmux(const private_tmux &) = delete;
    private_tmux &operator=(const private_tmux &) = delete;

    // The socket's path, for tmux -S and for TMUX.
    const std::string &socket() const { return socket_; }
    // "tmux -S <socket> -f /dev/null" as argv words, for a client started on
    // a played terminal.
    std::string command_prefix() const;
    // Runs tmux on this server with `args` (a shell command line's words);
    // its standard output, the last line feed removed.
    std::string run(const std::string &args) const;
    // A value for TMUX that points at this server ("socket,pid,session").
    std::string tmux_variable() const;
    // A temporary file in the server's folder, for records of the test.
    std::string file(const std::string &name) const { return dir_ + "/" + name; }

  private:
    std::string dir_;
    std::string socket_;
};

} // namespace test_support
