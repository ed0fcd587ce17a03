// `lexideck`: reads the command line, chooses a display and runs the program on it.
#include <csignal>
#include <exception>
#include <iostream>
#include <new>
#include <string_view>
#include <vector>

#include "app/display_choice.hpp"
#include "app/options.hpp"
#include "app/program.hpp"
#include "app/routes.hpp"
#include "app/start_directory.hpp"
#include "app/system_platform.hpp"
#include "console/clock.hpp"
#include "console/console.hpp"
#include "console/end_request.hpp"
#include "datafiles/user_data_directory.hpp"
#include "failure.hpp"

namespace {

constexpr int kExitNoDisplay = 1;  // also: the display was lost, or an unexpected error
constexpr int kExitUsage = 2;      // also a -C directory that cannot be entered

}  // namespace

int main(int argc, char** argv) {
  using namespace lexideck;
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const app::ParsedOptions parsed = app::parse_options(arguments);
  if (!parsed.options) {
    std::cerr << "lexideck: " << parsed.error << '\n'
              << app::synopsis_text() << "(lexideck --help says more)\n";
    return kExitUsage;
  }
  if (parsed.options->help) {
    std::cout << app::usage_text(app::shown_demo_directory(app::installed_demo_directories()));
    return 0;
  }
  if (parsed.options->version) {
    std::cout << app::version_text();
    return 0;
  }
  std::string note;
  if (const auto problem =
          app::enter_start_directory(*parsed.options, datafiles::user_data_directory(),
                                     app::installed_demo_directories(), note)) {
    std::cerr << "lexideck: " << *problem << '\n';
    return kExitUsage;
  }
  if (!note.empty()) std::cerr << "lexideck: " << note << '\n';

  // A reader of the standard output that has gone (the report piped into `head`) is no reason to
  // end: the write fails, and the program goes on to end as it would have.
  std::signal(SIGPIPE, SIG_IGN);
  // Before any display opens: from here on a signal ends the program through its own cleanup.
  console::watch_end_signals();
  app::SystemPlatform platform;
  console::SystemClock clock;
  app::Ending ending;
  {
    std::unique_ptr<app::DisplayOwner> display;
    try {
      display = app::make_display(*parsed.options);
    } catch (const std::bad_alloc&) {
      // No memory even for the display: the start-up report has only the standard output.
      app::start_up_report_without_console(platform, nullptr, clock,
                                           Failure(FailureNumber::kOutOfStringSpace));
      return 0;
    }
    if (!display) return kExitNoDisplay;
    ending = app::run_program(*display, clock, platform);
  }
  if (ending.signal_number != 0) console::end_by_signal(ending.signal_number);
  if (!ending.message.empty()) std::cerr << "lexideck: " << ending.message << '\n';
  return ending.exit_status;
}
