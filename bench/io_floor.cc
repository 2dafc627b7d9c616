// The I/O floors of a run: the least work any conversion of a driver
// directory must do. Reads every regular file of the input folder once,
// then writes the given number of bytes once, split into the given number
// of files, and makes them durable in one of three ways:
//
//   each      each file fsynced as soon as it is written, then the folder
//   per-file  every file written, then each one fsynced, then the folder
//   batched   every file written, then one syncfs of the file system (where
//             there is none, one fsync per file), then the folder
//   exchange  as batched, but each file is written as NAME.$$$ beside an
//             input NAME.DRV, and after the folder's fsync the steps by
//             which converted drivers take their place: every NAME.DRV
//             removed, then every NAME.$$$ renamed to NAME.DRV, then the
//             folder fsynced again (the directory work any run that keeps
//             the drivers' names must add to the batched floor)
//
//   io_floor MODE INPUT_DIR OUTPUT_DIR OUTPUT_BYTES OUTPUT_FILES [WRITERS [REMOVERS]]
//
// The exchange floor takes the folders to be one, holding at least
// OUTPUT_FILES drivers. WRITERS threads (default 1) share the writing of
// the files and, in the exchange, REMOVERS threads (default 1) the removals:
// the best-effort floor is the fastest of a few such counts (a removal on a
// disk mounted with `discard` waits for the device, which threads overlap).
//
// Prints "read BYTES in FILES files, wrote BYTES in FILES files".

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class Mode { each, per_file, batched, exchange };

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

// Creates path with the given bytes and returns its open descriptor.
int write_file(const std::string& path, const char* data, size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) fail("create " + path);
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n < 0) fail("write " + path);
    done += static_cast<size_t>(n);
  }
  return fd;
}

void close_file(int fd, const std::string& path) {
  if (close(fd) != 0) fail("close " + path);
}

// Lets the per-file floor hold every written file open until its fsync;
// returns whether it can.
bool can_hold_open(size_t files) {
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return false;
  const rlim_t need = static_cast<rlim_t>(files) + 32;
  if (lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < need) {
    if (lim.rlim_max != RLIM_INFINITY && lim.rlim_max < need) return false;
    lim.rlim_cur = need;
    if (setrlimit(RLIMIT_NOFILE, &lim) != 0) return false;
  }
  return true;
}

// fsyncs every file, through its held descriptor or reopened by name.
void fsync_each(const std::vector<std::string>& paths, std::vector<int>& fds) {
  for (size_t i = 0; i < paths.size(); ++i) {
    int fd = i < fds.size() ? fds[i] : open(paths[i].c_str(), O_RDONLY);
    if (fd < 0) fail("open " + paths[i]);
    if (fsync(fd) != 0) fail("fsync " + paths[i]);
    close_file(fd, paths[i]);
  }
  fds.clear();
}

}  // namespace

// Runs work(i) for every i below count, shared among the threads.
template <typename Work>
void share_out(size_t count, size_t threads, Work work) {
  std::vector<std::thread> started;
  for (size_t t = 1; t < threads; ++t) {
    started.emplace_back([=] {
      for (size_t i = t; i < count; i += threads) work(i);
    });
  }
  for (size_t i = 0; i < count; i += threads) work(i);
  for (std::thread& thread : started) thread.join();
}

int main(int argc, char** argv) {
  const std::string mode_name = argc >= 6 && argc <= 8 ? argv[1] : "";
  Mode mode = Mode::each;
  if (mode_name == "per-file") {
    mode = Mode::per_file;
  } else if (mode_name == "batched") {
    mode = Mode::batched;
  } else if (mode_name == "exchange") {
    mode = Mode::exchange;
  } else if (mode_name != "each") {
    std::fprintf(stderr,
                 "usage: io_floor each|per-file|batched|exchange INPUT_DIR OUTPUT_DIR "
                 "OUTPUT_BYTES OUTPUT_FILES [WRITERS [REMOVERS]]\n");
    return 2;
  }
  const std::string input = argv[2];
  const std::string output = argv[3];
  const size_t out_bytes = std::strtoull(argv[4], nullptr, 10);
  const size_t out_files = std::strtoull(argv[5], nullptr, 10);
  const size_t writers = argc > 6 ? std::max<size_t>(1, std::strtoull(argv[6], nullptr, 10)) : 1;
  const size_t removers = argc > 7 ? std::max<size_t>(1, std::strtoull(argv[7], nullptr, 10)) : 1;

  // Read every input file once, in directory order.
  std::vector<std::string> names;
  std::vector<std::string> drivers;  // base paths of the NAME.DRV files
  DIR* dir = opendir(input.c_str());
  if (!dir) fail("opendir " + input);
  while (dirent* e = readdir(dir)) {
    std::string path = input + "/" + e->d_name;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      names.push_back(path);
      if (path.size() > 4 && path.compare(path.size() - 4, 4, ".DRV") == 0) {
        drivers.push_back(path.substr(0, path.size() - 4));
      }
    }
  }
  closedir(dir);
  if (mode == Mode::exchange && drivers.size() < out_files) {
    errno = EINVAL;
    fail("fewer drivers than files in " + input);
  }
  std::vector<char> buf(1 << 16);
  size_t in_bytes = 0;
  for (const std::string& path : names) {
    in_bytes += read_file(path, buf);
  }

  // Write the output bytes once, split evenly.
  const size_t each = out_files ? out_bytes / out_files : 0;
  const size_t extra = out_files ? out_bytes % out_files : 0;
  std::vector<char> text(each + 1);
  for (size_t i = 0; i < text.size(); ++i) text[i] = "S-FS: :\"x\"\r\n"[i % 12];
  const bool hold = mode == Mode::per_file && can_hold_open(out_files);
  std::vector<std::string> paths(out_files);
  std::vector<int> held(hold ? out_files : 0, -1);
  share_out(out_files, writers, [&](size_t i) {
    char name[32];
    std::snprintf(name, sizeof name, "/F%07zu.OUT", i);
    const std::string path = mode == Mode::exchange ? drivers[i] + ".$$$" : output + name;
    int fd = write_file(path, text.data(), each + (i < extra ? 1 : 0));
    if (mode == Mode::each && fsync(fd) != 0) fail("fsync " + path);
    if (hold) {
      held[i] = fd;
    } else {
      close_file(fd, path);
    }
    paths[i] = path;
  });
  if (mode == Mode::each) paths.clear();

  int dfd = open(output.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd < 0) fail("open " + output);
  if (mode == Mode::per_file) fsync_each(paths, held);
  if (mode == Mode::batched || mode == Mode::exchange) {
#ifdef __linux__
    if (syncfs(dfd) != 0) fail("syncfs " + output);
#else
    fsync_each(paths, held);
#endif
  }
  if (fsync(dfd) != 0) fail("fsync " + output);
  if (mode == Mode::exchange) {
    share_out(out_files, removers, [&](size_t i) {
      if (unlink((drivers[i] + ".DRV").c_str()) != 0) fail("remove " + drivers[i] + ".DRV");
    });
    for (size_t i = 0; i < out_files; ++i) {
      if (rename((drivers[i] + ".$$$").c_str(), (drivers[i] + ".DRV").c_str()) != 0) {
        fail("rename " + drivers[i] + ".$$$");
      }
    }
    if (fsync(dfd) != 0) fail("fsync " + output);
  }
  close(dfd);

  std::printf("read %zu bytes in %zu files, wrote %zu bytes in %zu files\n", in_bytes, names.size(),
              out_bytes, out_files);
  return 0;
}
