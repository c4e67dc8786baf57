#pragma once
// A path in the system's temporary folder that belongs to this test process
// alone: several builds of the tests (the plain one, the sanitizer ones) may
// run at once on one machine, and must not write each other's files.

#include <unistd.h>

#include <filesystem>
#include <string>

inline std::filesystem::path ownTempPath(const std::string& name) {
    return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}
