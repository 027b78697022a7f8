/*
 * Declares the layouts of two skinned notices: the update-failure notice and the notice shown when
 * the configuration download fails. Each layout gives its dialog id, skin names, title, two text
 * lines with their places and its buttons. For the update-failure notice it also opens the
 * official page when the player answers yes.
 */
#include "lobby/update/update_notices.h"

#include <shellapi.h>

#include "common/server_config.h"

namespace vanto {

namespace {
constexpr int kCloseButtonId = 1000;
}  // namespace

const NoticeLayout kUpdateFailLayout = {
    IDD_UPDATE_FAIL, "UpdateFail", "提示",
    {{"更新失败，是否到官网下载最新版本大厅？", nullptr, RECT{57, 53, 300, 69}},
     {"如果“否”则以本地版本启动。", nullptr, RECT{57, 70, 300, 89}}},
    true,
    {{kCloseButtonId, "UpdateFailCloseBtn", "CloseBtnInPic", "关闭", 2},
     {CUpdateFailDlg::kYesId, "UpdateFailOKBtn", "MsgBoxYesBtnInPic", "是", 1},
     {CUpdateFailDlg::kNoId, "UpdateFailCancelBtn", "MsgBoxNoBtnInPic", "否", 2}}};

const NoticeLayout kConfigDownloadFailLayout = {
    IDD_CONFIG_DOWNLOAD_FAIL, "ConfDownLoadFail", "提示",
    {{"最新配置文件下载失败。", nullptr, RECT{57, 53, 300, 69}},
     {"点击“确定”以本地配置文件启动", nullptr, RECT{57, 70, 300, 89}}},
    true,
    {{IDOK, "ConfDownLoadFailOKBtn", "MsgBoxOKInPic", "确定", IDOK},
     {kCloseButtonId, "ConfDownLoadFailCloseBtn", "CloseBtnInPic", "关闭", IDCANCEL}}};

// The page is the website server's base address followed by a fixed path.
std::string CUpdateFailDlg::OfficialPage() { return GetServerBase(Server::WebSite) + "/razedozo/"; }

bool CUpdateFailDlg::OnButton(int id) {
  // Only the yes button does anything here: the shell opens the page with its default verb.
  if (id == kYesId)
    ::ShellExecuteA(m_hWnd, nullptr, OfficialPage().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return false;  // every button ends the dialog with its result
}

}  // namespace vanto
