#pragma once
// How the art readers get at files. On a desktop the files sit in a folder;
// a phone reads them from the application package. Everything that reads the
// library goes through one FileReader so the two can be swapped.
//
//   rt::art::Library lib = rt::art::readLibrary("assets/art/library.sym");
//   rt::art::Library fromPackage = rt::art::readLibrary("art/library.sym", packageReader);
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rt::art {

// The whole content of the file at `path`, or nullopt when it cannot be read.
using FileReader = std::function<std::optional<std::string>(const std::string& path)>;

// Reads files from the file system, bytes as they are.
FileReader fileSystemReader();

// "a/b/c.sym" -> "a/b"; "c.sym" -> "".
std::string dirOf(std::string_view path);
// Joins a relative path onto a folder and tidies "." and ".." segments;
// an absolute `rel` is returned tidied.
std::string joinPath(std::string_view dir, std::string_view rel);
// `path` relative to the folder `base` ("a/b/c", "a" -> "b/c";
// "a/x", "a/b" -> "../x"); both tidied, both relative or both absolute.
std::string relativePath(std::string_view path, std::string_view base);

}  // namespace rt::art
