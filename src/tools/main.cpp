// lexideck-dict: builds and checks the data files of Lexideck.
#include <unistd.h>

#include <iostream>
#include <string_view>
#include <vector>

#include "tools/commands.hpp"
#include "tools/output.hpp"

// Passes the arguments, without the program name, to the tool along with an output stream that
// throws on failed writes, and returns its result as exit status.
int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string_view> args(argv + 1, argv + argc);
  lexideck::tools::DescriptorOutput standard_output(STDOUT_FILENO);
  std::ostream out(&standard_output);
  out.exceptions(std::ios::badbit);
  return lexideck::tools::run_tool(args, out, std::cerr);
}
