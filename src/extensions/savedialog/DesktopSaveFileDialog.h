#pragma once
// The save-file dialog of a desktop computer. When zenity or kdialog is on
// the search path, the system's own dialog asks where to save (started with
// posix_spawn and an argument list, never through a shell, and watched from
// the loop so the game keeps running while it is open). Without one, or when
// it cannot be started, the file goes straight into the Pictures folder
// under the proposed name. Files are written beside their place and renamed
// into it, so a failed write never leaves half a file; an existing file in
// the Pictures folder is never replaced.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extensions/savedialog/SaveFileDialog.h"

namespace rt::ext {

struct DesktopSaveOptions {
  // Folders searched for "zenity", then "kdialog"; empty means $PATH.
  std::vector<std::string> searchDirs;
  // Where pictures go without a dialog (and where the dialog starts); empty
  // means the user's Pictures folder (XDG_PICTURES_DIR, else ~/Pictures).
  std::string picturesDir;
  // Off: never start a dialog (headless runs).
  bool useSystemDialog = true;
  std::string title = "Save picture";
};

class DesktopSaveFileDialog final : public SaveFileDialog {
 public:
  explicit DesktopSaveFileDialog(DesktopSaveOptions options = {});
  ~DesktopSaveFileDialog() override;
  DesktopSaveFileDialog(const DesktopSaveFileDialog&) = delete;
  DesktopSaveFileDialog& operator=(const DesktopSaveFileDialog&) = delete;

  void save(std::vector<uint8_t> bytes, const std::string& proposedName, SaveCallback onAnswer = {}) override;

  // The dialog program that save() would start; nothing when none is found.
  std::optional<std::string> findDialogProgram() const;
  std::string picturesDir() const;
  // The argument list for a dialog program (its path first).
  static std::vector<std::string> dialogArgs(const std::string& program, const std::string& startPath,
                                             const std::string& title);

  // Writes bytes to path through a temporary file and a rename; false (and
  // logged) on failure, with nothing left at path.
  static bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

  struct Pending;

 private:
  void saveToPictures(const std::vector<uint8_t>& bytes, const std::string& name, SaveCallback onAnswer);
  bool startDialog(const std::string& program, std::vector<uint8_t>& bytes, const std::string& name,
                   SaveCallback& onAnswer);

  DesktopSaveOptions options_;
  std::shared_ptr<std::vector<std::shared_ptr<Pending>>> pending_;
  int poller_ = 0;
};

}  // namespace rt::ext
