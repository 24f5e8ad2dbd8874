/*
 * Moves the whole process into a new temporary directory, and back again on destruction. The
 * current directory is shared by all threads, so instances must nest and not overlap.
 */
#pragma once
// A fresh directory that becomes the current directory for one test, removed after.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

class ScratchDirectory {
 public:
  ScratchDirectory() : previous_(std::filesystem::current_path()) {
    // Keeps names distinct when two directories are made within the same clock tick.
    static std::atomic<unsigned> serial{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("ormund-test-" + std::to_string(stamp) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    // The error_code overloads keep the destructor from throwing. The process leaves the directory
    // before it is deleted.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

  void write(const std::string& name, const std::string& content) const {
    std::ofstream(path_ / name, std::ios::binary) << content;
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};
