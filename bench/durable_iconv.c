/* The peer the console run is held against: the same promise for its output, by the
 * C library's converter. Converts the file INPUT from the encoding FROM to TO, as
 * iconv(3) names them, into a temporary file beside OUTPUT, syncs it to the disk,
 * renames it over OUTPUT and syncs the folder, so that OUTPUT is replaced whole or
 * not at all. The input is read and converted in blocks, as the console run does.
 *
 *   scribora_durable_iconv FROM TO INPUT OUTPUT
 */
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kBlock = 64 * 1024 };

static int fail(const char* what) {
  fprintf(stderr, "scribora_durable_iconv: %s: %s\n", what, strerror(errno));
  return 1;
}

static int write_all(int descriptor, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t written = write(descriptor, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return -1;
    bytes += written;
    size -= (size_t)written;
  }
  return 0;
}

/* Converts `input` into `output`; -1 on failure. A sequence the block cuts is kept
 * for the next block. */
static int convert(iconv_t converter, int input, int output) {
  static char in[kBlock + 16];
  static char out[4 * (kBlock + 16)];
  size_t held = 0;
  for (;;) {
    const ssize_t got = read(input, in + held, kBlock);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    char* from = in;
    size_t left = held + (size_t)got;
    char* to = out;
    size_t room = sizeof out;
    if (iconv(converter, &from, &left, &to, &room) == (size_t)-1 && errno != EINVAL) return -1;
    if (got == 0 && left > 0) {
      errno = EILSEQ;
      return -1;
    }
    if (write_all(output, out, (size_t)(to - out)) != 0) return -1;
    if (got == 0) return 0;
    memmove(in, from, left);
    held = left;
  }
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: %s FROM TO INPUT OUTPUT\n", argv[0]);
    return 2;
  }
  const iconv_t converter = iconv_open(argv[2], argv[1]);
  if (converter == (iconv_t)-1) return fail("iconv_open");
  const int input = open(argv[3], O_RDONLY);
  if (input < 0) return fail(argv[3]);

  char path[4096];
  snprintf(path, sizeof path, "%s", argv[4]);
  const char* const folder = dirname(path);
  char temporary[4096 + 32];
  snprintf(temporary, sizeof temporary, "%s/.durable-XXXXXX", folder);
  const int output = mkstemp(temporary);
  if (output < 0) return fail(temporary);
  if (convert(converter, input, output) != 0 || fsync(output) != 0 || close(output) != 0 ||
      rename(temporary, argv[4]) != 0) {
    const int status = fail(argv[4]);
    unlink(temporary);
    return status;
  }
  const int folder_descriptor = open(folder, O_RDONLY | O_DIRECTORY);
  if (folder_descriptor < 0 || fsync(folder_descriptor) != 0) return fail(folder);
  close(folder_descriptor);
  close(input);
  iconv_close(converter);
  return 0;
}
