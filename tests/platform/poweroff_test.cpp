// The switch-off command: run as a fixed argv without a shell, from the
// setting's text, with the default when nothing is set.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/poweroff.h"

namespace {

TEST(PowerOff, TheCommandRunsAsAFixedArgvWithoutAShellAndDefaultsToSystemctl) {
  plat::sys::SetPowerOffCommand({});
  EXPECT_EQ(plat::sys::PowerOffCommand(), (std::vector<std::string>{"systemctl", "poweroff"}));
  EXPECT_EQ(plat::sys::SplitCommandLine("  shutdown  -h now "), (std::vector<std::string>{"shutdown", "-h", "now"}));

  // A file name with shell characters stays one argument: nothing else runs.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("poweroff_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string odd = (dir / "a;touch b").string();
  plat::sys::SetPowerOffCommand({"touch", odd});
  EXPECT_TRUE(plat::sys::PowerOff());
  EXPECT_TRUE(std::filesystem::exists(odd));
  EXPECT_FALSE(std::filesystem::exists(dir / "b"));
  EXPECT_FALSE(std::filesystem::exists("b"));

  // A missing program is reported, and a test runner replaces the run.
  plat::sys::SetPowerOffCommand({"no-such-program-here"});
  EXPECT_FALSE(plat::sys::PowerOff());
  std::vector<std::string> seen;
  plat::sys::SetPowerOffRunner([&](const std::vector<std::string>& argv) {
    seen = argv;
    return true;
  });
  EXPECT_TRUE(plat::sys::PowerOff());
  EXPECT_EQ(seen, (std::vector<std::string>{"no-such-program-here"}));
  plat::sys::SetPowerOffRunner({});
  plat::sys::SetPowerOffCommand({});
  std::filesystem::remove_all(dir);
}

}  // namespace
