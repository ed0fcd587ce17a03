// The channels when memory runs out: no memory for a channel's block is failure 7, raised by the
// open (no memory for the channel's buffer is "Out of memory"), not 14 at the first read.
// Allocations of arrays can be made to fail here (this executable replaces operator new[]), so
// that the block's allocation fails however much memory the machine has.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "failure.hpp"
#include "fieldfile/channel_table.hpp"

namespace {

// Arrays of at least this many bytes cannot be had.
std::size_t fail_arrays_from = ~std::size_t{0};

}  // namespace

void* operator new[](std::size_t size) {
  if (size >= fail_arrays_from) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace lexideck::fieldfile {
namespace {

namespace fs = std::filesystem;

TEST(FieldFileMemoryTest, NoMemoryForTheChannelsBlockFailsTheOpenWith7) {
  const fs::path file = fs::temp_directory_path() /
                        ("lexideck-memory-" + std::to_string(::getpid()) + ".dat");
  std::ofstream(file, std::ios::binary) << "seven77,x\r\n";
  ChannelTable table;
  fail_arrays_from = 64 * 1024;  // the channel's block is larger; a field's value is smaller
  int number = 0;
  try {
    table.open_for_reading(file.string(), 1);
  } catch (const Failure& failure) {
    number = failure.number();
  }
  fail_arrays_from = ~std::size_t{0};
  EXPECT_EQ(number, 7);
  EXPECT_FALSE(table.is_open(1));
  // With memory for it, the same open and read go through.
  table.open_for_reading(file.string(), 1);
  EXPECT_EQ(table.read_field(1), "seven77");
  fs::remove(file);
}

}  // namespace
}  // namespace lexideck::fieldfile
