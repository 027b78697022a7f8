#include "lobby/shell/list_save_notice.h"

namespace vanto {

// Same frame and places as the notice of a failed catalogue download.
const NoticeLayout kListNotSavedLayout = {
    IDD_LIST_NOT_SAVED, "ConfDownLoadFail", "提示",
    {{"游戏列表无法保存到LocalConfig.ini，", nullptr, RECT{57, 53, 300, 69}},
     {"文件只读、被占用或磁盘已满。", nullptr, RECT{57, 70, 300, 86}},
     {"本次的修改仍然有效，退出时会再次保存。", nullptr, RECT{57, 87, 300, 103}}},
    true,
    {{IDOK, "ConfDownLoadFailOKBtn", "MsgBoxOKInPic", "确定", IDOK},
     {1000, "ConfDownLoadFailCloseBtn", "CloseBtnInPic", "关闭", IDCANCEL}}};

}  // namespace vanto
