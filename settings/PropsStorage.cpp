/*
 * Stores and loads one published property of one component under "<prefix>_<property name>" in a
 * section, through the text form and read-back rule of the stored-value functions.
 */
#include "settings/PropsStorage.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/IniFile.h"
#include "settings/StoredValue.h"
#include "settings/TextValue.h"

TPropsStorage::TPropsStorage(TIniFile& ini, std::string section, TComponent& component, std::string prefix)
    : ini_(ini), section_(std::move(section)), component_(component), prefix_(std::move(prefix)) {}

std::string TPropsStorage::KeyOf(const TPropInfo& prop) const { return StoredKey(prefix_, prop.Name); }

std::string TPropsStorage::ValueText(const TPropInfo& prop) const {
  return StoredValueText(prop.Kind, prop.Get(component_));
}

void TPropsStorage::StoreProperty(const TPropInfo& prop) {
  WriteTextValue(ini_, section_, KeyOf(prop), rtl::Trim(ValueText(prop)));
}

void TPropsStorage::LoadProperty(const TPropInfo& prop) {
  // When ReadStoredValue gives nothing, the property keeps its value.
  if (auto value = ReadStoredValue(ini_, section_, KeyOf(prop), prop.Kind, prop.Get(component_)))
    prop.Set(component_, *value);
}
