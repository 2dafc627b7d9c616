// The I/O floor of a run: the least work any conversion of a driver
// directory must do. Reads every regular file of the input folder once,
// then writes the given number of bytes once, split into the given number
// of files, each made durable with fsync, and finally syncs the output
// folder.
//
//   io_floor INPUT_DIR OUTPUT_DIR OUTPUT_BYTES OUTPUT_FILES
//
// Prints "read BYTES in FILES files, wrote BYTES in FILES files".

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "io_floor: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

// Reads one whole file into buf, growing it as needed; returns its size.
size_t read_file(const std::string& path, std::vector<char>& buf) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) fail("open " + path);
  size_t used = 0;
  for (;;) {
    if (used == buf.size()) buf.resize(buf.size() * 2);
    ssize_t n = read(fd, buf.data() + used, buf.size() - used);
    if (n < 0) fail("read " + path);
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  close(fd);
  return used;
}

void write_file(const std::string& path, const char* data, size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) fail("create " + path);
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n < 0) fail("write " + path);
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) fail("fsync " + path);
  if (close(fd) != 0) fail("close " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: io_floor INPUT_DIR OUTPUT_DIR OUTPUT_BYTES OUTPUT_FILES\n");
    return 2;
  }
  const std::string input = argv[1];
  const std::string output = argv[2];
  const size_t out_bytes = std::strtoull(argv[3], nullptr, 10);
  const size_t out_files = std::strtoull(argv[4], nullptr, 10);

  // Read every input file once, in directory order.
  std::vector<std::string> names;
  DIR* dir = opendir(input.c_str());
  if (!dir) fail("opendir " + input);
  while (dirent* e = readdir(dir)) {
    std::string path = input + "/" + e->d_name;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(path);
  }
  closedir(dir);
  std::vector<char> buf(1 << 16);
  size_t in_bytes = 0;
  for (const std::string& path : names) {
    in_bytes += read_file(path, buf);
  }

  // Write the output bytes once, split evenly, one fsync per file.
  const size_t each = out_files ? out_bytes / out_files : 0;
  const size_t extra = out_files ? out_bytes % out_files : 0;
  std::vector<char> text(each + 1);
  for (size_t i = 0; i < text.size(); ++i) text[i] = "S-FS: :\"x\"\r\n"[i % 12];
  for (size_t i = 0; i < out_files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/F%07zu.OUT", i);
    write_file(output + name, text.data(), each + (i < extra ? 1 : 0));
  }
  int dfd = open(output.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd < 0) fail("open " + output);
  if (fsync(dfd) != 0) fail("fsync " + output);
  close(dfd);

  std::printf("read %zu bytes in %zu files, wrote %zu bytes in %zu files\n", in_bytes,
              names.size(), out_bytes, out_files);
  return 0;
}
