// Every fixed text of both programs, and the control ids that tools and tests press by, in one
// table. Each program's tests open the windows named here, as a player would see them, and
// assert every row of that program on the running window: window and control texts, tooltips,
// menu items, message boxes, and drawn texts by their pixels.
#pragma once

#include <windows.h>

namespace vanto {
namespace fixed_texts {

enum class Shown {
  kWindowText,      // the window's own text (caption)
  kControlText,     // the text of control `id`
  kStaticText,      // some static control of the window shows the text (message boxes, labels)
  kControl,         // control `id` exists (it shows no fixed text)
  kTooltip,         // the tooltip of control `id`
  kMenuItem,        // menu item `id` (0: any item) of an owner-drawn menu
  kSystemMenuItem,  // item `id` of the window menu
  kTreeRow,         // a row of the game tree
  kDrawn,           // drawn by the window itself at `rect` (or the skin rectangle `place`)
};

// Drawn texts in the system's grey text colour rather than a fixed one.
constexpr COLORREF kGrayText = 0x01000000 | COLOR_GRAYTEXT;

struct FixedText {
  const char* program;  // "VantoGame" or "Tellback"
  const char* window;   // which window shows it (each program's test knows how to open it)
  Shown shown;
  int id;
  const char* text;
  // Drawn texts only: where, with DrawText's `format`, in the window's font (or 12-pixel 宋体)
  // at `weight`, in `color`.
  RECT rect;
  const char* place;
  int weight;
  COLORREF color;
  UINT format;
  bool underline;  // a link
};

constexpr UINT kTopLeft = DT_LEFT | DT_TOP | DT_NOPREFIX;
constexpr UINT kOneLine = DT_LEFT | DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kCentredLine = DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr RECT kTitle{10, 8, 150, 26};
constexpr COLORREF kBlack = RGB(0, 0, 0);

#define VG "VantoGame"
#define TB "Tellback"
#define TEXT_ROW(window, shown, id, text) {program, window, Shown::shown, id, text, {}, nullptr, 0, 0, 0, false}
#define DRAWN_AT(window, text, rect, weight) \
  {program, window, Shown::kDrawn, 0, text, rect, nullptr, weight, kBlack, kTopLeft, false}
#define DRAWN_IN(window, text, place, weight) \
  {program, window, Shown::kDrawn, 0, text, {}, place, weight, kBlack, kTopLeft, false}

inline constexpr const char* program = VG;

// clang-format off
inline const FixedText kLobbyTexts[] = {
    // The main window, its title bar and tabs.
    TEXT_ROW("main", kWindowText, 0, "Halvex大厅"),
    TEXT_ROW("main", kSystemMenuItem, 16, "关于 Halvex游戏大厅(&A)..."),
    TEXT_ROW("main", kControl, 129, nullptr),   // the game list
    TEXT_ROW("main", kControl, 130, nullptr),   // the browser pane
    TEXT_ROW("main", kTooltip, 1020, "Halvex大厅"),
    TEXT_ROW("main", kTooltip, 1021, "客服在线"),
    TEXT_ROW("main", kTooltip, 1022, "Halvex网"),
    TEXT_ROW("main", kTooltip, 1023, "账号设置"),
    TEXT_ROW("title bar", kTooltip, 1000, "关闭"),
    TEXT_ROW("title bar", kTooltip, 1001, "最大化/还原"),
    TEXT_ROW("title bar", kTooltip, 1002, "最小化"),
    TEXT_ROW("title bar", kTooltip, 1012, "更换皮肤"),
    // The game list: its tree inside the skinned scroll bars, and the rows of its own.
    TEXT_ROW("game list", kControl, 1004, nullptr),
    TEXT_ROW("tree host", kControlText, 200, "LIMIT"),
    TEXT_ROW("tree host", kControl, 100, nullptr),
    TEXT_ROW("tree host", kControl, 101, nullptr),
    TEXT_ROW("game tree (loading)", kTreeRow, 0, "正在下载游戏列表,请稍候..."),
    TEXT_ROW("game tree", kTreeRow, 0, "网络游戏"),
    TEXT_ROW("game tree", kTreeRow, 0, "网页游戏"),
    TEXT_ROW("game tree", kTreeRow, 0, "运营中的游戏"),
    TEXT_ROW("game tree", kTreeRow, 0, "测试中的游戏"),
    // The browser pane, and what it says without an HTML engine.
    TEXT_ROW("pane", kControl, 1033, nullptr),
    TEXT_ROW("pane", kControl, 1034, nullptr),
    {program, "pane", Shown::kDrawn, 0, "无法显示网页", {}, "message line 0", FW_BOLD, kBlack, kCentredLine, false},
    {program, "pane", Shown::kDrawn, 0, "在浏览器中打开", {}, "message line 2", FW_NORMAL, RGB(0, 0, 255), kCentredLine, true},
    // The context menus and the skin menu.
    TEXT_ROW("menu installed", kMenuItem, 300, "重新命名"),
    TEXT_ROW("menu installed", kMenuItem, 301, "导入游戏"),
    TEXT_ROW("menu installed", kMenuItem, 302, "开始游戏"),
    TEXT_ROW("menu installed", kMenuItem, 303, "修改路径"),
    TEXT_ROW("menu installed", kMenuItem, 304, "删除游戏"),
    TEXT_ROW("menu available", kMenuItem, 301, "导入游戏"),
    TEXT_ROW("menu web", kMenuItem, 305, "加入收藏"),
    TEXT_ROW("menu skins", kMenuItem, 0, "深邃蓝"),
    TEXT_ROW("menu skins", kMenuItem, 0, "翡翠绿"),
    // The file dialogs of the import and of a change of path.
    TEXT_ROW("import file dialog", kWindowText, 0, "导入游戏"),
    TEXT_ROW("change path file dialog", kWindowText, 0, "修改路径"),
    // The rename dialog and its refusals.
    DRAWN_AT("rename", "游戏重命名", kTitle, FW_BOLD),
    DRAWN_IN("rename", "请输入新的游戏名称", "ChangeNameText", FW_NORMAL),
    TEXT_ROW("rename", kControl, 1023, nullptr),
    TEXT_ROW("rename", kTooltip, 1000, "关闭"),
    TEXT_ROW("rename", kTooltip, 1, "确定"),
    TEXT_ROW("rename", kTooltip, 2, "取消"),
    TEXT_ROW("name too long", kWindowText, 0, "提示"),
    TEXT_ROW("name too long", kStaticText, 0, "输入字符过多，请重新输入"),
    DRAWN_AT("same name", "提示", kTitle, FW_BOLD),
    DRAWN_IN("same name", "存在同名游戏，请重新输入！", "ChangeNameText", FW_NORMAL),
    TEXT_ROW("same name", kTooltip, 1000, "关闭"),
    TEXT_ROW("same name", kTooltip, 1028, "确定"),
    DRAWN_AT("same path", "提示", kTitle, FW_BOLD),
    DRAWN_IN("same path", "该游戏已存在，无法重复导入。", "ChangeNameText", FW_NORMAL),
    TEXT_ROW("same path", kTooltip, 1000, "关闭"),
    TEXT_ROW("same path", kTooltip, 1028, "确定"),
    DRAWN_AT("path failed", "提示", kTitle, FW_BOLD),
    DRAWN_IN("path failed", "该路径已被导入，修改路径失败。", "ChangeNameText", FW_NORMAL),
    TEXT_ROW("path failed", kTooltip, 1000, "关闭"),
    TEXT_ROW("path failed", kTooltip, 1028, "确定"),
    // The delete and no-game notices.
    DRAWN_AT("delete", "提示", kTitle, FW_BOLD),
    DRAWN_AT("delete", "删除游戏将会删掉之前导入的游戏路径，", (RECT{67, 53, 300, 69}), FW_NORMAL),
    DRAWN_AT("delete", "并不会删除游戏客户端，您还可以重新", (RECT{67, 70, 300, 86}), FW_NORMAL),
    DRAWN_AT("delete", "导入该路径。确定要删除么？", (RECT{67, 87, 300, 103}), FW_NORMAL),
    TEXT_ROW("delete", kTooltip, 1000, "关闭"),
    TEXT_ROW("delete", kTooltip, 1028, "确定"),
    TEXT_ROW("delete", kTooltip, 1035, "取消"),
    DRAWN_AT("no game", "提示", kTitle, FW_BOLD),
    DRAWN_AT("no game", "请先下载并安装游戏。", (RECT{67, 53, 300, 69}), FW_NORMAL),
    DRAWN_AT("no game", "如果已经安装，请点击导入按钮。", (RECT{67, 70, 300, 86}), FW_NORMAL),
    TEXT_ROW("no game", kTooltip, 1029, "关闭"),
    TEXT_ROW("no game", kTooltip, 1030, "确定"),
    TEXT_ROW("no game", kTooltip, 1028, "导入"),
    // The start-up check's notices and the update dialog.
    DRAWN_AT("catalogue failed", "提示", kTitle, FW_BOLD),
    DRAWN_AT("catalogue failed", "最新配置文件下载失败。", (RECT{57, 53, 300, 69}), FW_NORMAL),
    DRAWN_AT("catalogue failed", "点击“确定”以本地配置文件启动", (RECT{57, 70, 300, 89}), FW_NORMAL),
    TEXT_ROW("catalogue failed", kTooltip, 1, "确定"),
    TEXT_ROW("catalogue failed", kTooltip, 1000, "关闭"),
    DRAWN_AT("update failed", "提示", kTitle, FW_BOLD),
    DRAWN_AT("update failed", "更新失败，是否到官网下载最新版本大厅？", (RECT{57, 53, 300, 69}), FW_NORMAL),
    DRAWN_AT("update failed", "如果“否”则以本地版本启动。", (RECT{57, 70, 300, 89}), FW_NORMAL),
    TEXT_ROW("update failed", kTooltip, 1000, "关闭"),
    TEXT_ROW("update failed", kTooltip, 1030, "是"),
    TEXT_ROW("update failed", kTooltip, 1029, "否"),
    DRAWN_AT("update", "游戏大厅更新", kTitle, FW_BOLD),
    TEXT_ROW("update", kTooltip, 1000, "关闭"),
    TEXT_ROW("update", kTooltip, 1035, "取消更新"),
    // The skin chooser and the About box.
    TEXT_ROW("skin chooser", kWindowText, 0, "换肤"),
    DRAWN_AT("skin chooser", "换肤", kTitle, FW_BOLD),
    TEXT_ROW("skin chooser", kTooltip, 1032, "关闭"),
    TEXT_ROW("skin chooser", kTooltip, 1001, "确定"),
    TEXT_ROW("skin chooser", kControl, 1028, nullptr),
    TEXT_ROW("skin chooser", kControl, 1040, nullptr),
    TEXT_ROW("about", kWindowText, 0, "关于 Halvex游戏大厅"),
    {program, "about", Shown::kDrawn, 0, "提示", {10, 8, 200, 26}, nullptr, FW_BOLD, kBlack, kOneLine, false},
    {program, "about", Shown::kDrawn, 0, "Halvex游戏大厅 1.0.4.8", {57, 53, 300, 69}, nullptr, FW_NORMAL, kBlack, kOneLine, false},
    TEXT_ROW("about", kTooltip, 1001, "确定"),
    TEXT_ROW("about", kTooltip, 1002, "关闭"),
    // A lobby that finds no usable skin says so and ends.
    TEXT_ROW("start-up without skins", kStaticText, 0, "无法初始化界面皮肤!"),
};

inline constexpr const char* reporter = TB;
#undef TEXT_ROW
#define TEXT_ROW(window, shown, id, text) {reporter, window, Shown::shown, id, text, {}, nullptr, 0, 0, 0, false}

inline const FixedText kReporterTexts[] = {
    // The report dialog (Chinese), its controls by their fixed ids.
    TEXT_ROW("report", kWindowText, 0, "《Orvanta》出现了错误"),
    TEXT_ROW("report", kControlText, 1005,
             "为了更快的解决您的问题，请点击下面的\"发送\"按钮发送错误报告,并留下您的联系方式，感谢您的参与。"),
    TEXT_ROW("report", kControl, 1007, nullptr),  // the title
    TEXT_ROW("report", kControl, 1002, nullptr),  // the short description
    TEXT_ROW("report", kControl, 1006, nullptr),  // the player's comment
    TEXT_ROW("report", kStaticText, 0, "附加信息:"),
    TEXT_ROW("report", kControlText, 1010, "修复建议"),
    TEXT_ROW("report", kControlText, 1003, "查看详细信息"),
    TEXT_ROW("report", kControlText, 1004, "调试(WinDbg)"),
    TEXT_ROW("report", kControlText, 1001, "发送错误报告(&S)"),
    TEXT_ROW("report", kControlText, 1, "取消(&C)"),
    TEXT_ROW("report", kTooltip, 1010, "我们建议您在下一次启动游戏时使用\"修复\"功能修复可能被损坏的资源文件"),
    {reporter, "placeholder", Shown::kDrawn, 0, "为了更快的解决您的问题，请留下您的E-Mail或者其他联系方式", {}, "client",
     FW_NORMAL, kGrayText, kCentred, false},
    // What the report dialog tells afterwards.
    TEXT_ROW("upload failed box", kWindowText, 0, "Tellback"),
    TEXT_ROW("upload failed box", kStaticText, 0, "未能成功提交, 请联系我们并将下面的文件提交, 感谢您的参与!"),
    TEXT_ROW("upload succeeded box", kWindowText, 0, "Tellback"),
    TEXT_ROW("upload succeeded box", kStaticText, 0, "发送成功!\n您提交的BUG序列号为: "),
    TEXT_ROW("WinDbg failure box", kStaticText, 0, "无法启动WinDbg!"),
    TEXT_ROW("folder chooser", kStaticText, 0, "选择一个目录用以保存数据文件"),
    // The report dialog for an English user.
    TEXT_ROW("report (English)", kWindowText, 0, "OOPS!"),
    TEXT_ROW("report (English)", kControlText, 1005,
             "A exception occurred in this program, Please click \"SendReport\" button to send report to us.THANKS!"),
    TEXT_ROW("report (English)", kStaticText, 0, "AttachInfo:"),
    TEXT_ROW("report (English)", kControlText, 1010, "Repair"),
    TEXT_ROW("report (English)", kControlText, 1003, "Detail"),
    TEXT_ROW("report (English)", kControlText, 1004, "Debug(WinDbg)"),
    TEXT_ROW("report (English)", kControlText, 1001, "SendReport(&S)"),
    TEXT_ROW("report (English)", kControlText, 1, "Cancel(&C)"),
};
// clang-format on

#undef TEXT_ROW
#undef DRAWN_AT
#undef DRAWN_IN
#undef VG
#undef TB

}  // namespace fixed_texts
}  // namespace vanto
