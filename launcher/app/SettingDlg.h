// The settings dialog: the game client's resolution, window mode, frame
// rate and volumes, kept in "config//CFG.ini" [SYSTEM].
#pragma once
#include "launcher/app/IniFile.h"
#include "launcher/app/SkinControls.h"

inline constexpr const char* kClientConfigFile = "config//CFG.ini";

class CSettingDlg : public CSkinDialog {
 public:
  CSettingDlg();

  CSkinButton m_btnCancel, m_btnOK;
  CSkinSliderCtrl m_musicSlider, m_soundSlider;
  CComboBox m_windowMode, m_resolution, m_refresh;

  bool OnInitDialog() override;
  void OnOK() override;

 protected:
  void OnCommand(int id) override;

 private:
  CIniFile ini_;
};
