#pragma once
// How one stored property is read back from the settings file.  The window's restore and the
// start-up decode, which needs the options before the window exists, read through this one
// function, so that the picture is decoded ahead at exactly the settings the window restores.

#include <optional>
#include <string>

#include "settings/PublishedProps.h"

class TIniFile;

// The key of a component's property: "<component>_<declared property name>".
std::string StoredKey(const std::string& component, const std::string& prop);

// A value as the file holds it: an integer in decimal, a Boolean as "True" or "False".
std::string StoredValueText(TTypeKind kind, int value);

// The value the property takes from the file, given its current value: a missing key keeps the
// current value; an integer that is not one becomes 0; a Boolean other than "True" or "False"
// in any case leaves the property as it is (none).
std::optional<int> ReadStoredValue(TIniFile& ini, const std::string& section, const std::string& key, TTypeKind kind,
                                   int current);
