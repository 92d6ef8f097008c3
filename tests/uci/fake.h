// Runs the scripted fake engine: writes a script to a temporary file, starts the client on it and
// reads back every byte the engine received.
#pragma once

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "uci/mod.h"

namespace vg::uci::test {

// The lines that take the fake engine through the handshake.
inline const std::vector<std::string> HANDSHAKE = {"expect uci", "send uciok", "expect isready", "send readyok"};

inline std::vector<std::string> with_handshake(std::vector<std::string> steps) {
  std::vector<std::string> all = HANDSHAKE;
  all.insert(all.end(), steps.begin(), steps.end());
  return all;
}

class FakeScript {
 public:
  explicit FakeScript(const std::vector<std::string>& steps) {
    char dir_template[] = "/tmp/vg-uci-XXXXXX";
    dir_ = mkdtemp(dir_template);
    script_ = dir_ + "/script";
    record_ = dir_ + "/record";
    std::ofstream out(script_);
    for (const std::string& step : steps) out << step << '\n';
  }
  ~FakeScript() {
    std::remove(script_.c_str());
    std::remove(record_.c_str());
    rmdir(dir_.c_str());
  }
  FakeScript(const FakeScript&) = delete;
  FakeScript& operator=(const FakeScript&) = delete;

  std::vector<std::string> args() const { return {VG_FAKE_ENGINE, script_, record_}; }
  UciResult<UciEngine> start() const { return UciEngine::start(VG_PYTHON3, args()); }

  // Everything the engine has read so far.
  std::string received() const {
    std::ifstream in(record_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::string dir_, script_, record_;
};

inline UciEngine started(const FakeScript& script) {
  auto engine = script.start();
  if (!engine) {
    ADD_FAILURE() << "start failed: " << engine.error().message();
    std::abort();
  }
  return std::move(engine).value();
}

// The number of descriptors this process has open.
inline int open_descriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
  closedir(dir);
  return count - 1;  // the directory's own descriptor
}

// Whether this process has any child, running or exited and not yet waited for.
inline bool has_children() {
  return !(waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD);
}

}  // namespace vg::uci::test
