// A tmux server of a test's own: its socket in a temporary folder (not in
// /tmp/tmux-UID, where tmux would leave it), so that no other tmux is
// reached, and on destruction every process of its panes ended, the server
// ended and the folder removed, also when the test failed half-way.
#pragma once

#include <string>
#include <sys/types.h>

namespace test_support {

class private_tmux {
  public:
    private_tmux();
    ~private_tmux();
    private_tmux(const private_tmux &) = delete;
    private_tmux &operator=(const private_tmux &) = delete;

    // The socket's path, for `tmux -S PATH` and for TMUX.
    const std::string &socket() const { return socket_; }
    // A folder for the test's own files, removed with the server.
    const std::string &folder() const { return dir_; }
    // A file in that folder, for records of the test.
    std::string file(const std::string &name) const { return dir_ + "/" + name; }
    // "tmux -S <socket> -f /dev/null" as a shell command's words, for a
    // client started on a played terminal.
    std::string command_prefix() const;
    // Runs tmux on this server with `args` (a shell command line: "2>&1" at
    // its end keeps the errors, otherwise dropped); its standard output, the
    // last line feeds removed.
    std::string run(const std::string &args) const;
    // A value for TMUX that points at this server ("socket,pid,session").
    std::string tmux_variable() const;
    // Ends the processes of every pane and the server now (the destructor
    // does it too), and whatever else names the server in its TMUX, also
    // when the server had already gone.
    void end();

  private:
    void end_server();
    std::string dir_;
    std::string socket_;
};

} // namespace test_support
