// A program run on a pseudo-terminal that the test plays: it answers the
// terminal queries the way a chosen terminal would (or late, or never),
// records every byte the program writes, types keys, changes the window size,
// stops reading (so that the program blocks in the middle of a write), sends
// signals and hangs up. Standard input may be a pipe instead, standard output
// a file instead.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <utility>
#include <vector>

namespace hardening {

struct player_setup {
    std::vector<std::string> argv;
    std::vector<std::string> env; // the whole environment, "NAME=value"
    int cols = 80, rows = 24;
    int xpixel = 0, ypixel = 0; // the window's pixel size, 0: not given
    // Sent each time the program asks DA1 (ESC [ c), after reply_delay_ms.
    // Empty: the terminal never answers.
    std::string reply;
    int reply_delay_ms = 0;
    // Sent at once for each secondary DA query (ESC [ > c), which tmux
    // asks its terminal. Empty: never answered.
    std::string secondary_reply;
    // > 0: the reply goes in two pieces, its first reply_split_at bytes and
    // the rest reply_split_gap_ms later.
    std::size_t reply_split_at = 0;
    int reply_split_gap_ms = 0;
    bool stdin_pipe = false;      // standard input a pipe that the test writes
    std::string stdout_path = ""; // standard output this file, "" the terminal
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

    // Sets a new window size (the program gets SIGWINCH).
    void resize(int rows, int cols);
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
    void read_some(int timeout_ms);
    void send_due_replies();

    player_setup setup_;
    int master_ = -1, slave_ = -1;
    int pipe_ = -1; // write end of the standard input pipe
    pid_t pid_ = -1;
    int status_ = 0;
    bool paused_ = false;
    std::string output_;
    std::size_t queries_seen_ = 0;   // DA1 queries answered or scheduled
    std::size_t secondary_seen_ = 0; // secondary DA queries answered
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> replies_due_;
    termios initial_{};
};

// What a terminal is left with after all these bytes: the state that an
// ending must undo, and whether the bytes stop in the middle of something.
struct terminal_state {
    bool alternate_screen = false;
    bool cursor_hidden = false;
    bool autowrap_off = false;        // ESC [ ? 7 l not undone
    bool in_string = false;           // a DCS/APC/OSC string still open at the end
    bool in_sequence = false;         // an escape or control sequence cut off at the end
    int strings_aborted = 0;          // strings ended by CAN or SUB
    int kitty_images = 0;             // kitty images sent and not deleted
    bool kitty_transfer_open = false; // a chunk with m=1 not followed by the last one
    bool image_after_leaving = false; // a DCS/APC image string on the main screen after a ?1049l
    int alternate_entries = 0;        // times ESC [ ? 1049 h was seen
};

terminal_state replay_terminal(std::string_view bytes);

// "" when the state is what a program must leave, else what is wrong.
std::string unsound(const terminal_state &s);

} // namespace hardening
