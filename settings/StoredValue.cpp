/*
 * Turns property values into file text and back, using the current value as the fallback when
 * reading.
 */
#include "settings/StoredValue.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/IniText.h"

std::string StoredKey(const std::string& component, const std::string& prop) { return component + "_" + prop; }

std::string StoredValueText(TTypeKind kind, int value) {
  if (kind == TTypeKind::tkBoolean) return value != 0 ? "True" : "False";
  return std::to_string(value);
}

std::optional<int> ReadStoredValue(TIniFile& ini, const std::string& section, const std::string& key, TTypeKind kind,
                                   int current) {
  // With Boolean current 1 and no key, the default "True" reads back as 1.
  const std::string text = rtl::Trim(ini.ReadString(section, key, StoredValueText(kind, current)));
  if (kind == TTypeKind::tkBoolean) {
    if (rtl::SameText(text, "True")) return 1;
    if (rtl::SameText(text, "False")) return 0;
    return std::nullopt;
  }
  return rtl::IniStrToInt(text).value_or(0);
}
