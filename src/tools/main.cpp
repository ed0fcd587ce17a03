// lexideck-dict: builds and checks the data files of Lexideck.
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/commands.hpp"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const int status = lexideck::tools::run_tool(args, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
