// Driving tmux for the end-to-end tests.
#include "tmux_session.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <sstream>
#include <stdexcept>
#include <thread>

// Handed to posix_spawnp below, so that each spawned program, tmux and the shell it starts among
// them, begins with the test process's own environment.
extern char** environ;

namespace lexideck::console::terminal::testing {

CommandResult run_program(const std::vector<std::string>& argv) {
  int out[2];
  // Close-on-exec keeps the child from inheriting the raw pipe ends. A stray copy of the write end
  // in a process that lives on, such as a tmux server, would keep the read loop below from ever
  // seeing end of file.
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The copy made by dup2 does not carry the close-on-exec flag, so standard output is the one
  // pipe end that survives into the program.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<char*> args;
  // The pointers lead into the caller's strings, which outlive the call. The first string names
  // the program, so the list must not be empty.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  CommandResult result;
  // posix_spawnp returns its error number instead of setting errno. The caller then gets the
  // default result: status -1 and no output.
  if (spawned != 0) {
    ::close(out[0]);
    return result;
  }
  char buffer[4096];
  // Output is read to its end before the child is waited for. The other way round, a child that
  // writes more than the pipe holds would block, and the wait with it.
  for (;;) {
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buffer, std::size_t(n));
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program ended by a signal has no exit status and is reported as -1, which no normal exit can
  // give.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TmuxSession::TmuxSession(const std::filesystem::path& directory, int columns, int rows)
    : socket_(directory / "tmux.socket") {
  const std::filesystem::path config = directory / "tmux.conf";
  {
    std::FILE* file = std::fopen(config.c_str(), "w");
    if (file == nullptr) throw std::runtime_error("cannot write " + config.string());
    // With the status line off, the pane gets every row of the window, so row numbers in the tests
    // run to the full height asked for.
    std::fputs("set -g default-terminal tmux-256color\n"
               "set -g status off\n"
               "set -g history-limit 100\n",
               file);
    std::fclose(file);
  }
  // The session starts detached, so this command returns while the server runs on in the
  // background. The -f file takes the place of the user's own tmux settings, and -i makes the
  // shell show its prompt although nobody is attached.
  const CommandResult started = run_program(
      {"tmux", "-S", socket_.string(), "-f", config.string(), "new-session", "-d", "-x",
       std::to_string(columns), "-y", std::to_string(rows), "-c", directory.string(), "-e",
       "LC_ALL=C.UTF-8", "-e", "PS1=$ ", "/bin/sh", "-i"});
  if (started.status != 0) throw std::runtime_error("tmux would not start");
  // Keys typed before the shell is ready could be lost or mixed up with its prompt, so the
  // constructor returns only once the prompt is on row 1.
  if (!wait_until([this] { return row(1).starts_with("$"); })) {
    throw std::runtime_error("the shell in tmux shows no prompt");
  }
}

TmuxSession::~TmuxSession() { tmux({"kill-server"}); }

// Every command names the socket, which keeps the tests apart from any tmux server the user has
// running.
CommandResult TmuxSession::tmux(std::vector<std::string> arguments) const {
  arguments.insert(arguments.begin(), {"tmux", "-S", socket_.string()});
  return run_program(arguments);
}

void TmuxSession::run(const std::string& command_line) const {
  type(command_line);
  keys({"Enter"});
}

void TmuxSession::keys(const std::vector<std::string>& names) const {
  std::vector<std::string> arguments{"send-keys", "-t", "0"};
  arguments.insert(arguments.end(), names.begin(), names.end());
  tmux(arguments);
}

// The -l flag turns off the lookup of key names: "Enter" is typed as five letters here, while
// keys() would press the key.
void TmuxSession::type(const std::string& text) const { tmux({"send-keys", "-t", "0", "-l", text}); }

std::vector<std::string> TmuxSession::rows(bool escapes) const {
  std::vector<std::string> arguments{"capture-pane", "-p", "-t", "0"};
  if (escapes) arguments.push_back("-e");
  const std::string out = tmux(arguments).output;
  std::vector<std::string> lines;
  std::istringstream stream(out);
  // Blank rows stay in the list as empty strings, so a line's index plus one is its row number.
  for (std::string line; std::getline(stream, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string TmuxSession::row(int number) const {
  const auto all = rows();
  // A row outside the pane reads as empty, the same as a blank one, so a polling caller simply
  // looks again.
  if (number < 1 || std::size_t(number) > all.size()) return {};
  return all[std::size_t(number - 1)];
}

std::string TmuxSession::format(const std::string& text) const {
  std::string out = tmux({"display-message", "-p", "-t", "0", text}).output;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// tmux counts the cursor's rows from 0, while row() counts from 1.
int TmuxSession::cursor_row() const { return std::stoi(format("#{cursor_y}")) + 1; }

bool TmuxSession::wait_until(const std::function<bool()>& condition,
                             std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The condition comes before the deadline, so it is tested at least once, even with a limit of
    // zero, and once more after the last sleep.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool TmuxSession::wait_for_row(int number, const std::string& text,
                               std::chrono::milliseconds limit) const {
  return wait_until([&] { return row(number) == text; }, limit);
}

bool TmuxSession::wait_for_text(const std::string& text, std::chrono::milliseconds limit) const {
  return wait_until(
      [&] {
        for (const std::string& line : rows()) {
          if (line.find(text) != std::string::npos) return true;
        }
        return false;
      },
      limit);
}

bool TmuxSession::wait_for_prompt(std::chrono::milliseconds limit) const {
  return wait_until(
      [&] {
        // A full-screen program on the alternate screen may show a "$" of its own, so that screen
        // must be gone first.
        if (format("#{alternate_on}") != "0") return false;
        const int at = cursor_row();
        // rows() trims the prompt "$ " to "$". The cursor column, counted from 0, is 2 just after
        // the blank, which tells a finished prompt from one still being written.
        return row(at) == "$" && format("#{cursor_x}") == "2";
      },
      limit);
}

void TmuxSession::resize(int columns, int rows) const {
  tmux({"resize-window", "-t", "0", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

void TmuxSession::record_output(const std::filesystem::path& file) const {
  // With -o, a call made while a pipe is open closes that pipe, so stop_recording() belongs
  // between two recordings. The command goes through a shell, so the path must hold no single
  // quote.
  tmux({"pipe-pane", "-o", "-t", "0", "cat >> '" + file.string() + "'"});
}

void TmuxSession::stop_recording() const { tmux({"pipe-pane", "-t", "0"}); }

std::string TmuxSession::dump() const {
  std::string out = "screen:\n";
  int number = 1;
  // Rows are numbered as row() takes them, so a prompt on the first row appears as "1|$".
  for (const std::string& line : rows()) out += std::to_string(number++) + "|" + line + "\n";
  return out;
}

}  // namespace lexideck::console::terminal::testing
