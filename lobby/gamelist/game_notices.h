// The skinned notices of the game entry actions and the rename dialog. Each is a borderless
// modal dialog painted with the nine-piece frame of its prefix on the picture DlgBkgUI, with
// picture buttons cut from ButtonUI; its size comes from the skin rectangle prefix + "Wnd".
// Enter and Esc alone close none of them.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/dialog.h"
#include "lobby/gamelist/game_actions.h"
#include "lobby/gamelist/game_notices_resource.h"
#include "lobby/skin/button_ex.h"
#include "lobby/skin/skin_draw.h"

namespace vanto {

class CClientSkin;
class CGameStore;

struct NoticeButton {
  int id;
  const char* place;    // skin rectangle whose top-left corner places the button
  const char* piece;    // strip rectangle in ButtonUI
  const char* tooltip;
  int result;           // the dialog's result when pressed
};

struct NoticeLine {
  const char* text;
  const char* place;    // skin rectangle, or null for `rect`
  RECT rect;
};

struct NoticeLayout {
  UINT templateId;
  const char* prefix;
  const char* title;
  std::vector<NoticeLine> lines;
  bool icon;            // the lobby's icon at (20, 50)
  std::vector<NoticeButton> buttons;
};

class CSkinNoticeDlg : public ui::CDialogImplRoot {
 public:
  explicit CSkinNoticeDlg(const NoticeLayout& layout);
  ~CSkinNoticeDlg() override;

  INT_PTR DoModal(HWND parent);
  // Modeless, for showing it beside other windows (tests take pictures of it).
  HWND Create(HWND parent);

  const NoticeLayout& Layout() const { return m_layout; }
  CButtonEx* Button(int id);
  void Paint(HDC dc);

  BEGIN_MSG_MAP(CSkinNoticeDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_PAINT_AND_PRINTCLIENT(Paint)
    MSG_WM_ERASEBKGND(OnEraseBackground)
    MSG_WM_COMMAND(OnCommand)
    MSG_WM_CLOSE(OnClose)
    MSG_WM_DESTROY(OnDestroy)
  END_MSG_MAP()

 protected:
  // A button was pressed; true when the dialog handled it itself (otherwise it ends with the
  // button's result).
  virtual bool OnButton(int id) { return false; }
  virtual void OnInitNotice() {}
  virtual void PaintExtra(HDC dc) {}
  CClientSkin* Skin() const { return m_skin; }

 private:
  BOOL OnInitDialog(HWND focus, LPARAM);
  BOOL OnEraseBackground(HDC) { return TRUE; }
  void OnCommand(UINT code, int id, HWND control);
  // Closing the window (Alt+F4, or its owner closing) is its close button.
  void OnClose();
  void OnDestroy();

  NoticeLayout m_layout;
  CClientSkin* m_skin;
  std::vector<std::unique_ptr<CButtonEx>> m_buttons;
  SkinPieceList m_frame;
  HFONT m_titleFont = nullptr;
  HFONT m_bodyFont = nullptr;
  HICON m_icon = nullptr;
};

// The layouts of the notices.
extern const NoticeLayout kSameNameNotice;
extern const NoticeLayout kSamePathNotice;
extern const NoticeLayout kChangePathFailNotice;
extern const NoticeLayout kDeleteGameNotice;
extern const NoticeLayout kNoGameNotice;
extern const NoticeLayout kChangeGameNameLayout;

// "存在同名游戏，请重新输入！": close -> cancel, OK -> 1.
class CSameNameNoticeDlg : public CSkinNoticeDlg {
 public:
  enum { IDD = IDD_SAME_NAME_NOTICE };
  CSameNameNoticeDlg() : CSkinNoticeDlg(kSameNameNotice) {}
};

// "该游戏已存在，无法重复导入。": both buttons -> 1.
class CSamePathNoticeDlg : public CSkinNoticeDlg {
 public:
  enum { IDD = IDD_SAME_PATH_NOTICE };
  CSamePathNoticeDlg() : CSkinNoticeDlg(kSamePathNotice) {}
};

// "该路径已被导入，修改路径失败。": both buttons -> 1.
class CChangePathFailDlg : public CSkinNoticeDlg {
 public:
  enum { IDD = IDD_CHANGE_PATH_FAIL };
  CChangePathFailDlg() : CSkinNoticeDlg(kChangePathFailNotice) {}
};

// The question before a delete: "确定" -> 1, close and "取消" -> 2.
class CDeleteGameNoticeDlg : public CSkinNoticeDlg {
 public:
  enum { IDD = IDD_DELETE_GAME_NOTICE };
  CDeleteGameNoticeDlg() : CSkinNoticeDlg(kDeleteGameNotice) {}
};

// No installed game to start: "导入" -> 6, close and "确定" -> 2.
class CNoGameNoticedlg : public CSkinNoticeDlg {
 public:
  enum { IDD = IDD_NO_GAME_NOTICE };
  CNoGameNoticedlg() : CSkinNoticeDlg(kNoGameNotice) {}
};

// The name of a game entry, checked when "确定" is pressed: too long (a standard message box)
// or another entry's name (the same-name notice) keeps the dialog open.
class CChangeGameNameDlg : public CSkinNoticeDlg {
 public:
  enum { IDD = IDD_CHANGE_GAME_NAME };
  // `path` is the entry's own path (empty for a new entry).
  CChangeGameNameDlg(const CGameStore& store, std::string initialName, std::string path);

  const std::string& Name() const { return m_name; }
  // Replaces the message box and the same-name notice (tests).
  void SetRefusalHandler(std::function<void(NameCheck)> handler) { m_refusal = std::move(handler); }
  HWND Edit() const { return GetDlgItem(IDC_GAME_NAME_EDIT); }

 protected:
  bool OnButton(int id) override;
  void OnInitNotice() override;
  void PaintExtra(HDC dc) override;

 private:
  const CGameStore& m_store;
  std::string m_initialName;
  std::string m_path;
  std::string m_name;
  SkinPieceList m_editBorder;
  std::function<void(NameCheck)> m_refusal;
};

}  // namespace vanto
