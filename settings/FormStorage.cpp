#include "settings/FormStorage.h"

#include <algorithm>

#include "platform/rtl/Format.h"
#include "platform/rtl/IniFile.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Splitter.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/SystemMetrics.h"
#include "settings/PropsStorage.h"
#include "settings/PublishedProps.h"

namespace {

// How much larger than a maximized window the window is along one axis (a stored window may be
// larger than the screen): maximized, its controls have that much less room.
int ExcessOverMaximized(const TControl& control, bool across) {
  const TForm* form = GetParentForm(&control);
  const int maximized = GetSystemMetrics(across ? SM_CXMAXIMIZED : SM_CYMAXIMIZED);
  if (form == nullptr || maximized <= 0) return 0;
  return std::max((across ? form->Width() : form->Height()) - maximized, 0);
}

// A docked control sized from the file keeps no more than the splitter beside it could give
// it by a drag, in the window as restored, and in the window maximized when that is smaller:
// the controls beyond keep the splitter's minimum size, so that they stay on the screen and
// the splitter within reach in either state.  The control's own minimum (its constraints) has
// the last word, as in a drag.  Sizes within that range stay as stored.
void HoldToSplitterRange(TControl& control) {
  const TWinControl* parent = control.Parent();
  if (parent == nullptr) return;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    const auto* splitter = dynamic_cast<const TSplitter*>(parent->Controls(i));
    if (splitter == nullptr || splitter->ResizeControl() != &control) continue;
    const bool across = control.Align() == TAlign::alLeft || control.Align() == TAlign::alRight;
    const int most = splitter->MaxSizeFor(control) - ExcessOverMaximized(control, across);
    if (across && control.Width() > most) control.SetWidth(most);
    if (!across && control.Height() > most) control.SetHeight(most);
    return;
  }
}

}  // namespace

TFormStorage::TFormStorage(TComponent* AOwner) : TFormPlacement(AOwner) {}

void TFormStorage::Loaded() {
  TFormPlacement::Loaded();
  props_.clear();
  const TComponent* owner = Owner();
  if (owner == nullptr) return;
  for (const std::string& line : StoredProps) {
    const size_t dot = line.find('.');
    if (dot == std::string::npos) continue;
    const std::string component = rtl::Trim(line.substr(0, dot));
    const std::string prop = rtl::Trim(line.substr(dot + 1));
    if (component.empty() || prop.empty()) continue;
    if (TComponent* c = owner->FindComponent(component)) props_.push_back(StoredProp{c, c->Name(), prop});
  }
}

bool TFormStorage::StillThere(const StoredProp& p) const {
  const TComponent* owner = Owner();
  if (owner == nullptr) return false;
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (owner->Components(i) == p.Component) return rtl::SameText(p.Component->Name(), p.ComponentName);
  return false;
}

std::vector<TFormStorage::StoredProp> TFormStorage::Props() const {
  std::vector<StoredProp> out;
  for (const StoredProp& p : props_)
    if (StillThere(p)) out.push_back(p);
  return out;
}

void TFormStorage::RestorePlacement(TIniFile& ini) {
  TFormPlacement::RestorePlacement(ini);
  SetRestored();
  try {
    RestoreProperties(ini);
  } catch (...) {
    // A failure here must not stop the window from showing.
  }
}

void TFormStorage::SavePlacement(TIniFile& ini) {
  TFormPlacement::SavePlacement(ini);
  SaveProperties(ini);
}

void TFormStorage::RestoreProperties(TIniFile& ini) {
  const std::string section = IniSectionName();
  for (const StoredProp& p : Props()) {
    try {
      const TPropInfo* info = GetPropInfo(*p.Component, p.PropName);
      if (info == nullptr) continue;
      TPropsStorage(ini, section, *p.Component, p.Component->Name()).LoadProperty(*info);
      if (auto* control = dynamic_cast<TControl*>(p.Component)) HoldToSplitterRange(*control);
    } catch (...) {
      // One property that cannot be read or assigned leaves the others to follow.
    }
  }
}

void TFormStorage::SaveProperties(TIniFile& ini) {
  const std::string section = IniSectionName();
  for (const StoredProp& p : Props()) {
    const TPropInfo* info = GetPropInfo(*p.Component, p.PropName);
    if (info == nullptr) continue;
    TPropsStorage(ini, section, *p.Component, p.Component->Name()).StoreProperty(*info);
  }
}
