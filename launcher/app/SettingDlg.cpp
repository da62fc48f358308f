/*
 * Lets the player edit the game client's settings in a skinned dialog. Initialisation binds and
 * places the controls, fills the lists and then loads the stored values, or picks defaults when
 * there is no file to load. Confirming writes the control states into the same settings object and
 * saves it. Both directions must agree on item order, since the resolution and window mode are
 * stored as list indexes.
 */
#include "launcher/app/SettingDlg.h"

#include "launcher/app/DebugLog.h"
#include "launcher/app/FileUtil.h"

namespace {

// The items of the combos, as the desktop shows them (UTF-16, added in the
// ANSI code page).
void AddItem(CComboBox* combo, const char16_t* text) {
  TextConverter converter;
  const char* narrow = converter.ToNarrow(text);
  // Text that cannot be converted still adds an empty item, so the items after it keep their
  // indexes.
  combo->AddString(narrow ? narrow : "");
}

}  // namespace

CSettingDlg::CSettingDlg() : CSkinDialog(248, 319) {
  m_btnOK.SetBackground(201);
  m_btnCancel.SetBackground(197);
}

bool CSettingDlg::OnInitDialog() {
  Bind(1012, &m_resolution);
  Bind(1013, &m_windowMode);
  Bind(1014, &m_refresh);
  Bind(1017, &m_soundSlider);
  Bind(1016, &m_musicSlider);
  Bind(1018, &m_btnOK);
  Bind(1019, &m_btnCancel);
  m_btnOK.PreSubclassWindow();
  m_btnCancel.PreSubclassWindow();
  SetBackgroundBitmap(203);
  // The controls' places.
  m_resolution.MoveWindow(86, 71, 124, 13);
  m_windowMode.MoveWindow(86, 111, 124, 13);
  m_refresh.MoveWindow(86, 151, 124, 13);
  m_soundSlider.MoveWindow(87, 216, 120, 16);
  m_musicSlider.MoveWindow(87, 249, 120, 16);
  m_btnOK.MoveWindow(32, 277, 68, 30);
  m_btnCancel.MoveWindow(135, 277, 68, 30);
  m_btnOK.SetBitmaps(201, 202, 0, 0);
  m_btnCancel.SetBitmaps(197, 200, 0, 0);
  SetRegionFromMask(199, plat::kBlack);
  for (CSkinSliderCtrl* slider : {&m_musicSlider, &m_soundSlider}) {
    slider->SetSkin(205, 198, plat::CursorKind::kHand);
    slider->SetRange(0, 100, true);
    slider->SetPos(0);
  }
  // The resolutions come with the dialog; the other items are added here.
  AddItem(&m_resolution, u"800x600");
  AddItem(&m_resolution, u"1024x720");
  AddItem(&m_resolution, u"1280x720");
  AddItem(&m_windowMode, u"否");
  AddItem(&m_windowMode, u"是");
  AddItem(&m_refresh, u"低刷新");
  AddItem(&m_refresh, u"高刷新");
  // The lists must be filled before this point, because the selections below refer to items by
  // index.
  if (ini_.Load(kClientConfigFile)) {
    m_resolution.SetCurSel(ini_.GetInt("SYSTEM", "VideoModeIndex", 0));
    m_windowMode.SetCurSel(ini_.GetInt("SYSTEM", "WindowModeIndex", 0));
    m_musicSlider.SetPos(ini_.GetInt("SYSTEM", "MusicVolume", 0));
    m_soundSlider.SetPos(ini_.GetInt("SYSTEM", "SoundVolume", 0));
    // The file holds a frame rate, not an index: 50 and above select the second item, 49 and below
    // the first. OnOK writes back 50 or 25, so any other stored rate is replaced on saving.
    m_refresh.SetCurSel(ini_.GetInt("SYSTEM", "FPS", 0) >= 50 ? 1 : 0);
  } else {
    // Defaults without a settings file: 1024x720, window mode on, both volumes at half and the
    // high refresh rate.
    m_resolution.SetCurSel(1);
    m_windowMode.SetCurSel(1);
    m_musicSlider.SetPos(50);
    m_soundSlider.SetPos(50);
    m_refresh.SetCurSel(1);
    // Made here so that the folder is there when OnOK saves the file.
    if (!FileExists(".\\Config")) MakeFolderPath("Config");
  }
  return true;
}

void CSettingDlg::OnOK() {
  ini_.SetInt("SYSTEM", "VideoModeIndex", m_resolution.GetCurSel());
  ini_.SetInt("SYSTEM", "WindowModeIndex", m_windowMode.GetCurSel());
  ini_.SetInt("SYSTEM", "MusicVolume", m_musicSlider.GetPos());
  ini_.SetInt("SYSTEM", "SoundVolume", m_soundSlider.GetPos());
  ini_.SetInt("SYSTEM", "FPS", m_refresh.GetCurSel() == 1 ? 50 : 25);
  ini_.Save(kClientConfigFile);
  EndDialog(1);
}

void CSettingDlg::OnCommand(int id) {
  // These ids are the ones bound to the two buttons in OnInitDialog and must change together with
  // them.
  if (id == 1018) OnOK();
  if (id == 1019) OnCancel();
}
