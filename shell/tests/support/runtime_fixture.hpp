// A runtime around the fake platform with the main window's real permission
// set, and a way to call a command and read its one answer.
#pragma once

#include <gtest/gtest.h>

#include "opener/manifest.hpp"
#include "support/fake_platform.hpp"

namespace runtime_test {

/// What a call was answered with, and how many times.
struct answer {
  int count = 0;
  bool ok = false;
  nlohmann::json value;
};

/// The context the desk runs on, minus its files: one window "main" granted
/// "core:default" and "opener:default" for local pages.
shell::AppContext desk_like_context();

class runtime_fixture : public ::testing::Test {
 protected:
  runtime_fixture();

  /// Sends `message` (a bridge JSON text) from a document of `origin` in the main window.
  answer call_raw(std::string_view message, std::string_view origin = "zuvo://localhost");
  answer call(std::string_view cmd, const nlohmann::json& args = nlohmann::json::object(),
              std::string_view origin = "zuvo://localhost");

  fake_platform backend;
  std::vector<std::string> handled;  ///< commands the application handler saw
  std::unique_ptr<shell::runtime> rt;
  fake_window* main = nullptr;
};

}  // namespace runtime_test
