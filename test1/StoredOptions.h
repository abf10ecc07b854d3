#pragma once
// The main window's stored option states, read before the window exists exactly as its
// settings component restores them when the window is shown: the start-up picture is decoded
// ahead at the settings it will be shown with.

#include <optional>
#include <string>

#include "jpeg/DecodeAhead.h"

// The settings file and section of the main window.
inline constexpr const char* kMainSettingsFile = "Mirelune.ini";
inline constexpr const char* kMainSettingsSection = "TForm1";
inline constexpr int kMainSettingsVersion = 0;

struct TStoredOptions {
  // The option controls' states as FormCreate sets them, then as the file restores them.
  int Scale = 0;
  int PixelFormat = 0;
  int ColorSpace = 0;
  int Performance = 0;
  bool ProgressiveDisplay = false;
  bool IncrementalDisplay = false;
};

// None when the file cannot be read.
std::optional<TStoredOptions> ReadStoredOptions();

// The settings a JPEG picture gets from those states (SetJPEGOptions): a line outside a
// box's list, which leaves the box without a selection, leaves the picture its own setting.
TJpegDecodeSettings JpegSettingsOf(const TStoredOptions& options);

// Whether the picture container reads the file as a JPEG image (by its extension).
bool LoadsAsJpeg(const std::string& FileName);

// At the first line of the program: starts decoding the command-line picture on the worker,
// when it names a JPEG picture that the stored options do not have the user watch decode
// (incremental display off).
void DecodeStartupPictureAhead(TDecodeAhead& ahead, const std::string& argument);
