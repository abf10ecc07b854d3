#include "settings/TextValue.h"

#include "platform/rtl/IniFile.h"

std::string QuoteTextValue(std::string_view value) {
  const bool enclosed = !value.empty() && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
  if (!enclosed) return std::string(value);
  // Appended rather than `"\"" + std::string(value)`, in which GCC 12 at -O3 sees a false
  // overlap (-Wrestrict).
  std::string quoted;
  quoted.reserve(value.size() + 2);
  quoted.append(1, '"').append(value).append(1, '"');
  return quoted;
}

void WriteTextValue(TIniFile& ini, std::string_view section, std::string_view key, std::string_view value) {
  ini.WriteString(section, key, QuoteTextValue(value));
}
