// This process's environment variables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The current process's environment, in its order ("=C:=C:\dir" entries too).
std::vector<std::string> currentEnvironment();

// The value of an environment variable; empty when unset.
std::string getEnv(std::string_view name);

}  // namespace velmora
