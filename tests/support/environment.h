#pragma once

#include <filesystem>
#include <string>

namespace velmora::test {

/// Sets a variable for this process and its children. An empty value unsets it.
void setEnvironmentVariable(const std::string& name, const std::string& value);

/// Points the user's data and temporary folders into `root`, for this process and its children.
///
/// Wine keeps one data folder for the whole prefix whatever the environment says, and tests run
/// side by side: one that writes there picks a name of its own, such as a new GUID.
void redirectUserFolders(const std::filesystem::path& root);

}  // namespace velmora::test
