#pragma once
// Small values and pictures kept between runs, addressed by a name that looks
// like a file name ("screenNum.svf", "bg1.png"). Two stores keep them:
// StorageManagerFile (one file per name in the private folder, written
// through a temporary file and a rename) and StorageManagerCookies (one key
// per name in a record of the local store named after the game).
//
//   std::unique_ptr<IStorageManager> store = std::make_unique<StorageManagerFile>();
//   store->saveInt(3, "screenNum.svf");
//   int n = store->loadInt(0, "screenNum.svf");  // 3
//
// The file store catches and logs its own failures. The local store lets a
// failed write reach the caller as a StorageError.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/core/Image.h"

namespace ovrilla {

// A write the local store could not make (no store, a refused or failed write-out).
struct StorageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Receives a decoded picture, later, from the loop.
using PictureLoaded = std::function<void(rt::ImagePtr)>;

class IStorageManager {
 public:
  virtual ~IStorageManager() = default;

  virtual void saveInt(int32_t value, const std::string& name) = 0;
  // The stored integer, or def when there is none.
  virtual int32_t loadInt(int32_t def, const std::string& name) = 0;
  virtual void saveArr(const std::vector<int32_t>& list, const std::string& name) = 0;
  // Replaces the contents of list with the stored integers; leaves it as it
  // was when there is nothing to read.
  virtual void loadArr(std::vector<int32_t>& list, const std::string& name) = 0;
  // Stores the picture as PNG. The full native path of the written file, or
  // nothing (always nothing in the local store, which keeps no files).
  virtual std::optional<std::string> saveBmd(const rt::Image& picture, const std::string& name) = 0;
  // Starts decoding the stored picture; onLoaded gets it later. True when
  // there was nothing to load (missing, empty, unreadable), false when
  // decoding has started.
  virtual bool loadBmd(const std::string& name, PictureLoaded onLoaded) = 0;
  // The picture at index of the list, kept under the name and index.
  virtual void saveBmdArr(int index, const std::string& name, const std::vector<rt::ImagePtr>& pictures) = 0;
  virtual void loadBmdArr(int index, const std::string& name, PictureLoaded onLoaded) = 0;
  virtual bool fileExist(const std::string& name) = 0;
  // Names the store (the local store's record); set before anything else.
  virtual void setGameTitle(const std::string& title) = 0;
};

// The decimal text of an integer list as the file store keeps it: "3,0,17".
std::string joinInts(const std::vector<int32_t>& list);
// A text read as a number and cut to 32 bits the way the game always has:
// surrounding blanks are ignored, decimal, exponent and 0x forms are read,
// anything else (and infinities) gives 0, and a value past 32 bits wraps.
int32_t textToInt32(const std::string& text);
int32_t numberToInt32(double value);

// Starts decoding PNG or JPEG bytes on the loop; onLoaded gets the picture
// unless the bytes do not decode (logged with prefix).
void decodeLater(std::vector<uint8_t> bytes, PictureLoaded onLoaded, const std::string& prefix);

}  // namespace ovrilla
