// The notice that the player's game list could not be written (the file is read-only, held
// open by another program, or the disk is full). Shown once per run; the lobby goes on with the
// list in memory and tries again at every change and at exit.
#pragma once

#include "lobby/gamelist/game_notices.h"
#include "lobby/shell/main_window_resource.h"

namespace vanto {

extern const NoticeLayout kListNotSavedLayout;

// "游戏列表无法保存到LocalConfig.ini，": both buttons close it.
class CListNotSavedNoticeDlg : public CSkinNoticeDlg {
 public:
  enum { IDD = IDD_LIST_NOT_SAVED };
  CListNotSavedNoticeDlg() : CSkinNoticeDlg(kListNotSavedLayout) {}
};

}  // namespace vanto
