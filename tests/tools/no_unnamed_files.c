/* Loaded before the C library (LD_PRELOAD) by the data tool's tests: open(O_TMPFILE) fails with
 * EOPNOTSUPP, as it does on NFS, CIFS, vfat and most FUSE mounts; every other open goes on as
 * usual. Each refusal adds a line to the file LEXIDECK_REFUSALS names, so a test knows the
 * fallback ran. */
#undef _FILE_OFFSET_BITS /* open and open64 are both defined here, under their own names */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef int (*open_function)(const char*, int, ...);
typedef int (*openat_function)(int, const char*, int, ...);

/* The C library's own function of that name (dlsym gives an object pointer). */
static open_function next_open(const char* name) {
  void* found = dlsym(RTLD_NEXT, name);
  open_function function;
  memcpy(&function, &found, sizeof function);
  return function;
}

static openat_function next_openat(const char* name) {
  void* found = dlsym(RTLD_NEXT, name);
  openat_function function;
  memcpy(&function, &found, sizeof function);
  return function;
}

static int refused(int flags) {
  if ((flags & O_TMPFILE) != O_TMPFILE) return 0;
  const char* log = getenv("LEXIDECK_REFUSALS");
  if (log && *log) {
    const int fd = next_open("open")(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      const ssize_t ignored = write(fd, "O_TMPFILE\n", 10);
      (void)ignored;
      close(fd);
    }
  }
  errno = EOPNOTSUPP;
  return 1;
}

#define OPEN_LIKE(name)                                                              \
  int name(const char* path, int flags, ...) {                                       \
    mode_t mode = 0;                                                                 \
    if (flags & (O_CREAT | O_TMPFILE)) {                                             \
      va_list args;                                                                  \
      va_start(args, flags);                                                         \
      mode = (mode_t)va_arg(args, int);                                              \
      va_end(args);                                                                  \
    }                                                                                \
    if (refused(flags)) return -1;                                                   \
    return next_open(#name)(path, flags, mode);                                      \
  }

#define OPENAT_LIKE(name)                                                            \
  int name(int dir, const char* path, int flags, ...) {                              \
    mode_t mode = 0;                                                                 \
    if (flags & (O_CREAT | O_TMPFILE)) {                                             \
      va_list args;                                                                  \
      va_start(args, flags);                                                         \
      mode = (mode_t)va_arg(args, int);                                              \
      va_end(args);                                                                  \
    }                                                                                \
    if (refused(flags)) return -1;                                                   \
    return next_openat(#name)(dir, path, flags, mode);                               \
  }

OPEN_LIKE(open)
OPEN_LIKE(open64)
OPENAT_LIKE(openat)
OPENAT_LIKE(openat64)
