// The limit a lookup is held to: one thread mapping FILE and running memchr over it for a byte
// it does not hold, as a search that only looks at the bytes would.
//
//   mapped_memchr FILE
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size == 0) return 2;
  const auto size = static_cast<std::size_t>(info.st_size);
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED) return 2;
  ::madvise(mapped, size, MADV_SEQUENTIAL);
  // SOH: no dictionary holds it.
  const bool found = std::memchr(mapped, 1, size) != nullptr;
  std::printf("%s\n", found ? "found" : "not found");
  return 0;
}
