// A tmux server of a test's own, running a shell in one 80x30 pane: the test types into it and
// reads its rows back. Every wait has a time limit, and the server is killed at the end, taking
// whatever still runs in the pane with it, so no test can hang.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lexideck::console::terminal::testing {

struct CommandResult {
  int status = -1;  // exit status, or -1 when the command did not exit normally
  std::string output;
};

// Runs a program (found on PATH) with its arguments and standard input from /dev/null,
// capturing standard output; standard error goes to the test's own.
CommandResult run_program(const std::vector<std::string>& argv);

class TmuxSession {
 public:
  // Starts the server with a shell (prompt "$ ") in `directory`.
  TmuxSession(const std::filesystem::path& directory, int columns = 80, int rows = 30);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux with this server's socket.
  CommandResult tmux(std::vector<std::string> arguments) const;

  // Types a command line into the shell and presses Enter.
  void run(const std::string& command_line) const;
  // Keys by tmux's names ("Enter", "Left", "C-z", "M-a", "F1") or plain characters.
  void keys(const std::vector<std::string>& names) const;
  // Text typed as it stands.
  void type(const std::string& text) const;

  // The pane's rows, 1 to 30, without trailing blanks; with colours and attributes as escape
  // sequences when `escapes` is set.
  std::vector<std::string> rows(bool escapes = false) const;
  std::string row(int number) const;
  // A tmux format of the pane (#{cursor_y}, #{alternate_on}, #{pane_title}, ...).
  std::string format(const std::string& text) const;
  int cursor_row() const;  // 1 to 30

  // Waits until `condition` holds, up to `limit`; false when it never did.
  bool wait_until(const std::function<bool()>& condition,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  bool wait_for_row(int number, const std::string& text,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  // Waits until some row holds `text`.
  bool wait_for_text(const std::string& text,
                     std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  // Waits until the shell's prompt is back at the start of a row after the last command.
  bool wait_for_prompt(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

  void resize(int columns, int rows) const;

  // Everything the pane's programs write from now on is appended to `file`.
  void record_output(const std::filesystem::path& file) const;
  void stop_recording() const;

  // What the screen shows, for a failure message.
  std::string dump() const;

 private:
  std::filesystem::path socket_;
};

}  // namespace lexideck::console::terminal::testing
