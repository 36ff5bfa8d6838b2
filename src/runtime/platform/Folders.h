#pragma once
// Where the application keeps its files on this platform. On the desktop the
// private folder is the XDG data folder of the application, the documents
// folder comes from xdg-user-dir (or $HOME/Documents) and the home folder is
// $HOME. A data folder set at start (tests, autopilot runs) replaces all three
// with subfolders of it, so such runs never touch the real home.
#include <string>

namespace rt::platform {

// The application identifier, used as the private folder's name.
void setAppId(const std::string& id);
const std::string& appId();

// Puts every folder below dir: dir/private, dir/documents and dir/home.
// An empty dir goes back to the real folders.
void setDataDir(const std::string& dir);
const std::string& dataDir();

// Absolute paths without a trailing slash; the folders are not created here.
std::string privateFolder();
std::string documentsFolder();
std::string homeFolder();

}  // namespace rt::platform
