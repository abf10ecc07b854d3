/*
 * Reads the option values that FormStorage1 keeps, without needing the window, and turns them into
 * JPEG decode settings. DecodeStartupPictureAhead uses this to start decoding a JPEG named on the
 * command line early, and TStepAhead uses JpegSettingsOf and LoadsAsJpeg for the next file. Stored
 * indexes outside a box's lines fall back to the JPEG defaults.
 */
#include "test1/StoredOptions.h"

#include "picture/FileFormatsList.h"
#include "picture/Picture.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFile.h"
#include "settings/FormPlacement.h"
#include "settings/StoredValue.h"

namespace {

// The key is built from the component and property names, matching entries such as
// "Scale.ItemIndex". When nothing is read, the value passed in stays.
void Restore(TIniFile& ini, const char* component, const char* prop, TTypeKind kind, int& value) {
  if (auto stored = ReadStoredValue(ini, kMainSettingsSection, StoredKey(component, prop), kind, value))
    value = *stored;
}

// A check box is read as an integer, and any nonzero value counts as checked.
void Restore(TIniFile& ini, const char* component, bool& checked) {
  int value = checked ? 1 : 0;
  Restore(ini, component, "Checked", TTypeKind::tkBoolean, value);
  checked = value != 0;
}

template <class T>
T LineOr(int line, int lines, T own) {
  return line >= 0 && line < lines ? static_cast<T>(line) : own;
}

}  // namespace

std::optional<TStoredOptions> ReadStoredOptions() {
  TStoredOptions options;
  try {
    TIniFile ini(kMainSettingsFile);
    // A version that does not restore gives the default options, not nullopt.
    if (!StoredVersionRestores(ini, kMainSettingsSection, kMainSettingsVersion)) return options;
    Restore(ini, "Scale", "ItemIndex", TTypeKind::tkInteger, options.Scale);
    Restore(ini, "PixelFormat", "ItemIndex", TTypeKind::tkInteger, options.PixelFormat);
    Restore(ini, "ColorSpace", "ItemIndex", TTypeKind::tkInteger, options.ColorSpace);
    Restore(ini, "Performance", "ItemIndex", TTypeKind::tkInteger, options.Performance);
    Restore(ini, "ProgressiveDisplay", options.ProgressiveDisplay);
    Restore(ini, "IncrementalDisplay", options.IncrementalDisplay);
  } catch (...) {
    // Only a failure while reading gives nullopt.
    return std::nullopt;
  }
  return options;
}

TJpegDecodeSettings JpegSettingsOf(const TStoredOptions& options) {
  const TJPEGDefaults& own = DefaultJpegSettings;
  TJpegDecodeSettings s;
  s.PixelFormat = LineOr(options.PixelFormat, 2, own.PixelFormat);
  s.Scale = LineOr(options.Scale, 4, own.Scale);
  // 0 means colour, 1 means grey, and any other value uses the default.
  s.GreyOutput = options.ColorSpace == 0 ? false : options.ColorSpace == 1 ? true : own.GreyOutput;
  s.Performance = LineOr(options.Performance, 2, own.Performance);
  s.ProgressiveDisplay = options.ProgressiveDisplay;
  return s;
}

bool LoadsAsJpeg(const std::string& FileName) {
  const TGraphicClass* kind = FormatRegistry().FindByExt(GraphicExtension(FileName));
  return kind != nullptr && kind->InheritsFrom(TJPEGImage::StaticClass());
}

void DecodeStartupPictureAhead(TDecodeAhead& ahead, const std::string& argument) {
  // LoadStartupPicture loads nothing for a blank argument; the container picks the kind by
  // the extension of the name as given.
  if (rtl::Trim(argument).empty()) return;
  if (!LoadsAsJpeg(argument)) return;
  const std::optional<TStoredOptions> options = ReadStoredOptions();
  // No decoding ahead when the file can't be read or incremental display is on; the user watches
  // that picture decode.
  if (!options || options->IncrementalDisplay) return;
  ahead.Start(argument, JpegSettingsOf(*options));
}
