#pragma once
// The application object for fuzz targets that build windows: started once, on Qt's offscreen
// platform with one 1280 x 1024 screen, with a scratch folder of its own as the settings
// folder.  Message boxes go to Boxes instead of the screen.
#include <string>
#include <vector>

namespace fuzz {

// Starts the application on first use; answers the scratch folder.
const std::string& StartOffscreenApplication(const char* programName);

// The working folder (which the folder and file lists show) for a while: the fuzzer's own
// paths are relative to the folder it was started in.
class InFolder {
 public:
  explicit InFolder(const std::string& folder);
  ~InFolder();
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::string previous_;
};

// The texts of the message boxes shown since the last ClearBoxes.
const std::vector<std::string>& Boxes();
void ClearBoxes();

// Handles what the message loop has waiting, a few rounds.
void Settle();

// Ends the run with a message when the condition does not hold: a finding.
void Require(bool condition, const char* what);

}  // namespace fuzz
