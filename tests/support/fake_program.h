// A stand-in program for a test: a folder with one executable shell script
// in it, under the name the code under test runs; removed at the end.
#pragma once

#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace test_support {

class fake_program {
  public:
    // The script `name` ("tmux") with `body` after its #! line.
    fake_program(const std::string &name, const std::string &body) : name_(name) {
        std::string folder = "/tmp/fake-" + name + ".XXXXXX";
        dir_ = ::mkdtemp(folder.data());
        std::ofstream(path()) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path().c_str(), 0755);
    }
    ~fake_program() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    fake_program(const fake_program &) = delete;
    fake_program &operator=(const fake_program &) = delete;
    std::string dir() const { return dir_; }
    std::string path() const { return dir_ + "/" + name_; }
    std::string file(const std::string &name) const { return dir_ + "/" + name; }

  private:
    std::string name_;
    std::string dir_;
};

} // namespace test_support
