// The notices of the self-update: CUpdateFailDlg offers the official download page after a
// failed update; CConfigDownloadFailNoticedlg tells that no catalogue could be downloaded.
#pragma once

#include <string>

#include "lobby/gamelist/game_notices.h"
#include "lobby/update/update_dialogs_resource.h"

namespace vanto {

extern const NoticeLayout kUpdateFailLayout;
extern const NoticeLayout kConfigDownloadFailLayout;

// "更新失败，是否到官网下载最新版本大厅？": "是" opens the lobby page of the official site and
// ends with 1; "否" and close end with 2.
class CUpdateFailDlg : public CSkinNoticeDlg {
 public:
  enum { IDD = IDD_UPDATE_FAIL };
  static constexpr int kYesId = 1030;
  static constexpr int kNoId = 1029;
  CUpdateFailDlg() : CSkinNoticeDlg(kUpdateFailLayout) {}
  // The page "是" opens (the web site of Servers.ini + "/razedozo/").
  static std::string OfficialPage();

 protected:
  bool OnButton(int id) override;
};

// "最新配置文件下载失败。": both buttons close it.
class CConfigDownloadFailNoticedlg : public CSkinNoticeDlg {
 public:
  enum { IDD = IDD_CONFIG_DOWNLOAD_FAIL };
  CConfigDownloadFailNoticedlg() : CSkinNoticeDlg(kConfigDownloadFailLayout) {}
};

}  // namespace vanto
