#pragma once
// The profile-file interface: a settings file of sections and "key=value" lines, read and
// written key by key.  A bare file name lives in the Windows directory, which here is the
// user's configuration folder.
//
// Every write changes the one line and replaces the whole file by a complete new copy (a
// temporary file in the same folder, renamed over the old one), under an advisory lock on the
// folder, so that neither a full disk nor another copy of the program writing at the same
// moment leaves a half-written or empty file; a write that fails raises at its own call.
// The object keeps the file's text as it last read or wrote it, and reads the file again only
// when the file on disk is no longer the one it knows (another copy of the program or an editor
// changed it): a restore of many keys reads and parses the file once.  Releasing the object
// flushes the last copy written and the folder entry to disk, once for all the writes made
// through it, rather than once per key.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rtl/IniText.h"
#include "platform/rtl/Object.h"

class TIniFile : public TObject {
 public:
  // fileName without a "/" is resolved in WindowsDirectory(); a path is used as it is.
  explicit TIniFile(std::string fileName);
  ~TIniFile() override;
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  // The name as given, which the write error names.
  const std::string& FileName() const { return fileName_; }
  // The file actually read and written.
  const std::string& Path() const { return path_; }

  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
  // Raises EIniFileException "Impossible d'écrire dans <FileName>" when the write is refused.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  // "1" or "0"; read back as an integer other than 0.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
  void WriteBool(std::string_view section, std::string_view key, bool value);

  // The whole file as it is now (no file reads as empty).
  rtl::TIniText Load() const;
  // How many times this object has read and parsed the file (for tests).
  int ParseCount() const { return parses_; }

  // Commits what the writes have done to disk; also done by the destructor.
  void UpdateFile();

  // $XDG_CONFIG_HOME, else $HOME/.config (the passwd entry's home when HOME is unset).
  static std::string WindowsDirectory();

 private:
  // What tells one version of a file from another, as far as reading it again goes.
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};
    bool operator==(const Stamp& o) const;
  };
  static Stamp StampOf(const struct stat& st);

  [[noreturn]] void Refuse() const;
  // The text of `target`, parsed again only when the file is no longer the one last read or
  // written; nothing when the file exists but cannot be read.
  rtl::TIniText* Text(const std::string& target) const;
  // Puts a complete new copy of the file in place, or raises.
  void ReplaceFile(const std::string& target, const std::string& folder, const std::string& bytes,
                   const std::optional<struct stat>& existing) const;

  std::string fileName_;
  std::string path_;
  mutable std::optional<rtl::TIniText> text_;
  mutable std::string textPath_;  // the file text_ holds
  mutable Stamp textStamp_;       // that file's stamp when text_ was read or written
  mutable int parses_ = 0;
  std::string writtenFile_;  // the last copy written, until flushed
};
