// A program, or code of the test's own, run on a pseudo-terminal that the test
// plays: it answers the terminal queries the way a chosen terminal would (or
// late, or never), records every byte the program writes, types keys, changes
// the window size, stops reading (so that the program blocks in the middle of
// a write), sends signals and hangs up, and reads the terminal's settings
// before, during and after the run. Standard input may be a pipe or a file
// instead, standard output a file or a pipe instead.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <utility>
#include <vector>

namespace test_support {

struct player_setup {
    std::vector<std::string> argv;
    std::vector<std::string> env; // the whole environment, "NAME=value"
    // Set: the child runs this in a forked copy of the test (with the test's
    // environment, its standard error kept) instead of argv; it exits with 0
    // when body returns.
    std::function<void()> body;
    int cols = 80, rows = 24;
    int xpixel = 0, ypixel = 0; // the window's pixel size, 0: not given
    // Sent each time the program asks DA1 (ESC [ c), after reply_delay_ms.
    // Empty: the terminal never answers.
    std::string reply;
    int reply_delay_ms = 0;
    // Sent at once for each secondary DA query (ESC [ > c), which tmux
    // asks its terminal. Empty: never answered.
    std::string secondary_reply;
    // Sent at once for each XTVERSION query in the form tmux asks its
    // terminal (ESC [ > q): until tmux has its terminal's name it takes the
    // first such reply for its own, also one that comes for a pane.
    // Empty: never answered.
    std::string version_reply;
    // > 0: the reply goes in two pieces, its first reply_split_at bytes and
    // the rest reply_split_gap_ms later.
    std::size_t reply_split_at = 0;
    int reply_split_gap_ms = 0;
    bool stdin_pipe = false;      // standard input a pipe that the test writes
    std::string stdin_path = "";  // else this file, "" the terminal
    std::string stdout_path = ""; // standard output this file, "" the terminal
    bool stdout_pipe = false;     // standard output a pipe, read into output() too
    bool raw = false;             // the terminal starts raw: bytes pass unchanged both ways
};

class terminal_player {
  public:
    explicit terminal_player(const player_setup &setup);
    ~terminal_player();
    terminal_player(const terminal_player &) = delete;
    terminal_player &operator=(const terminal_player &) = delete;

    pid_t pid() const { return pid_; }

    // Keys typed at the terminal.
    void type(std::string_view bytes);
    // Bytes into the standard input pipe, and its end.
    void write_pipe(std::string_view bytes);
    void close_pipe();

    // Plays the terminal for ms milliseconds: reads output, answers queries.
    void pump(int ms);
    // Plays until `text` occurs in the output after position `from`.
    bool wait_for(std::string_view text, int timeout_ms, std::size_t from = 0);
    // Number of times `text` occurs in the output.
    std::size_t count(std::string_view text) const;

    // While paused the terminal reads nothing: the program's writes block
    // once the terminal's buffer is full.
    void pause_reading(bool paused) { paused_ = paused; }
    // A slow link: the terminal reads at most this many bytes a second, a
    // twentieth of it every 50 ms (0: all that comes, at once).
    void read_at_most(int bytes_per_second) { rate_ = bytes_per_second; }
    // Plays a few bytes at a time until `text` occurs in the output, then
    // pauses reading at once: what the program writes after it stays
    // behind in the terminal's buffer (a wait_for reads on for the rest of
    // its turn, which may be all of a large image).
    bool stop_reading_at(std::string_view text, int timeout_ms);

    // Sets a new window size, in pixels too where given (the program gets
    // SIGWINCH).
    void resize(int rows, int cols, int xpixel = 0, int ypixel = 0);
    // Closes the terminal's master side: the program's terminal hangs up.
    void hang_up();

    // Plays until the program ends. The wait status, or -1 after the
    // timeout (then the program is killed).
    int wait_exit(int timeout_ms);
    bool running();

    // Reply pieces not sent yet: after the program's end, these would reach
    // whatever reads the terminal next.
    std::size_t replies_pending() const { return replies_due_.size(); }

    // Bytes waiting in the terminal's input, unread by anyone.
    std::size_t unread_input() const;

    // Everything the program wrote to the terminal.
    const std::string &output() const { return output_; }

    termios settings() const;
    const termios &initial_settings() const { return initial_; }

  private:
    // One read of at most `most` bytes, waiting up to timeout_ms for them.
    void read_some(int timeout_ms, std::size_t most = 65536);
    void send_due_replies();

    player_setup setup_;
    int master_ = -1, slave_ = -1;
    int pipe_ = -1;     // write end of the standard input pipe
    int out_pipe_ = -1; // read end of the standard output pipe
    pid_t pid_ = -1;
    int status_ = 0;
    bool paused_ = false;
    int rate_ = 0; // read_at_most
    std::string output_;
    std::size_t queries_seen_ = 0;   // DA1 queries answered or scheduled
    std::size_t secondary_seen_ = 0; // secondary DA queries answered
    std::size_t version_seen_ = 0;   // tmux's XTVERSION queries answered
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> replies_due_;
    termios initial_{};
};

// True when the settings that a program may change are the same (input,
// output, control and local modes, and the control characters).
bool same_terminal_settings(const termios &a, const termios &b);

} // namespace test_support
