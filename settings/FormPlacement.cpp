/*
 * Keeps a window's placement in a profile-file section by taking over the owner window's show,
 * close-query and destroy handlers once its design is loaded, and calling the handlers they
 * replaced. Showing restores, a close that the earlier handler allows saves, and destroying saves
 * only when no save has completed since the last restore. Restoring reads the section only when
 * its stored FormVersion reaches Version, and saving does nothing until a restore has run. The
 * flags wasRestored_, wasSaved_ and inDestroy_ carry that sequence between the handlers.
 */
#include "settings/FormPlacement.h"

#include "platform/rtl/IniFile.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "settings/Placement.h"

namespace {

constexpr const char* kFormVersion = "FormVersion";
constexpr const char* kVisible = "Visible";

}  // namespace

// A missing key reads as 0, so with Version 0 any section restores; with Version 3, a section
// written as FormVersion 2 is skipped.
bool StoredVersionRestores(TIniFile& ini, const std::string& section, int version) {
  return ini.ReadInteger(section, kFormVersion, 0) >= version;
}

bool TWinMinMaxInfo::DefaultMinMaxInfo() const {
  return MaxPosLeft == 0 && MaxPosTop == 0 && MaxSizeWidth == 0 && MaxSizeHeight == 0 && MaxTrackWidth == 0 &&
         MaxTrackHeight == 0 && MinTrackWidth == 0 && MinTrackHeight == 0;
}

TFormPlacement::TFormPlacement(TComponent* AOwner) : TComponent(AOwner) {}

TFormPlacement::~TFormPlacement() {
  // Freed by its window, the window is going anyway; freed alone, it gives the events back.
  if (Owner() != nullptr && !Owner()->Destroying()) PutBackEvents();
}

TForm* TFormPlacement::Form() const { return dynamic_cast<TForm*>(Owner()); }

std::string TFormPlacement::IniSectionName() const {
  if (!IniSection.empty()) return IniSection;
  return Owner() != nullptr ? Owner()->ClassName() : std::string();
}

void TFormPlacement::Loaded() {
  TForm* form = Form();
  // Without hooked_, a second call would keep this component's own lambdas as the handlers to
  // chain to.
  if (form == nullptr || hooked_) return;
  hooked_ = true;
  savedShow_ = form->OnShow;
  savedCloseQuery_ = form->OnCloseQuery;
  savedDestroy_ = form->OnDestroy;
  form->OnShow = [this](TObject* Sender) { FormShow(Sender); };
  form->OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
  form->OnDestroy = [this](TObject* Sender) { FormDestroy(Sender); };
}

void TFormPlacement::PutBackEvents() {
  TForm* form = Form();
  if (form == nullptr || !hooked_) return;
  hooked_ = false;
  form->OnShow = savedShow_;
  form->OnCloseQuery = savedCloseQuery_;
  form->OnDestroy = savedDestroy_;
}

// A failed restore or save goes to the application's exception box; the event goes on.
void TFormPlacement::FormShow(TObject* Sender) {
  // Restoring runs before the earlier handler, so that handler already sees the restored
  // placement.
  if (Active) SafeCall([this] { RestoreSettings(); });
  if (savedShow_) savedShow_(Sender);
}

void TFormPlacement::FormCloseQuery(TObject* Sender, bool& CanClose) {
  // The earlier handler runs first so that it can refuse the close through CanClose; then nothing
  // is saved.
  if (savedCloseQuery_) savedCloseQuery_(Sender, CanClose);
  if (CanClose && Active) SafeCall([this] { SaveSettings(); });
}

void TFormPlacement::FormDestroy(TObject* Sender) {
  // Each restore clears wasSaved_, so this saves only when no close-query save completed after it.
  if (Active && !wasSaved_) {
    inDestroy_ = true;
    SafeCall([this] { SaveSettings(); });
    inDestroy_ = false;
  }
  if (savedDestroy_) savedDestroy_(Sender);
}

void TFormPlacement::RestoreSettings() {
  wasSaved_ = false;
  // Every run counts as a restore, also one that ends in an exception.
  struct MarkRestored {
    bool& flag;
    ~MarkRestored() { flag = true; }
  } mark{wasRestored_};
  {
    TIniFile ini(IniFileName);
    const std::string section = IniSectionName();
    if (StoredVersionRestores(ini, section, Version)) {
      RestorePlacement(ini);
      if (OnRestorePlacement) OnRestorePlacement(this);
    }
    wasRestored_ = true;
  }
  TForm* form = Form();
  // Sets the maximized position to minus the width and height of the window's border.
  if (form != nullptr && !PreventResize && MinMaxInfo.DefaultMinMaxInfo()) FixMaximizedPosition(*form);
}

void TFormPlacement::RestorePlacement(TIniFile& ini) {
  TForm* form = Form();
  if (form == nullptr) return;
  ReadWindowPlacement(*form, ini, IniSectionName(), (Options & fpState) != 0, (Options & fpPosition) != 0);
}

void TFormPlacement::SaveSettings() {
  if (!wasRestored_) return;  // a window never shown has nothing worth keeping
  TIniFile ini(IniFileName);
  ini.WriteInteger(IniSectionName(), kFormVersion, Version);
  SavePlacement(ini);
  if (OnSavePlacement) OnSavePlacement(this);
  wasSaved_ = true;
}

void TFormPlacement::SavePlacement(TIniFile& ini) {
  TForm* form = Form();
  if (form == nullptr) return;
  const std::string section = IniSectionName();
  WriteWindowPlacement(*form, ini, section);
  // "Visible" is true only when the save runs from the destroy handler.
  ini.WriteBool(section, kVisible, inDestroy_);
}
