/*
 * Defines the notice layouts and one shared dialog that builds, paints and closes every notice
 * from its layout, plus the rename dialog built on it. A CSkinNoticeDlg copies its layout and
 * takes the current skin when it is constructed. On WM_INITDIALOG it sizes itself, creates one
 * picture button per layout button and only then calls the OnInitNotice hook. A click on a layout
 * button ends the dialog with that button's result unless OnButton claims it. CChangeGameNameDlg
 * claims OK to check the typed name and stays open when the name is refused. Each skin lookup is
 * guarded, so a notice still opens when there is no current skin.
 */
#include "lobby/gamelist/game_notices.h"

#include "lobby/skin/client_skin.h"
#include "lobby/store/game_store.h"

namespace vanto {

namespace {

// Control ids shared by several layouts; buttons are matched by these ids in OnCommand and
// Button().
constexpr int kCloseId = 1000;
constexpr int kOkId = 1028;
// Resource id of the icon loaded for layouts whose icon flag is set.
constexpr int kLobbyIcon = 134;

// Body lines of the delete and no-game notices: beside the icon, 17 pixels apart.
RECT BodyLine(int index) { return RECT{67, 53 + 17 * index, 300, 69 + 17 * index}; }

}  // namespace

// Lines with a skin place name take their rectangle from the skin; the empty rect is only used
// when that lookup fails, and then the line is skipped in Paint.
const NoticeLayout kSameNameNotice = {
    IDD_SAME_NAME_NOTICE, "SameName", "提示",
    {{"存在同名游戏，请重新输入！", "ChangeNameText", {}}}, false,
    {{kCloseId, "SameNameCloseBtn", "CloseBtnInPic", "关闭", kNoticeCancel},
     {kOkId, "SameNameOKBtn", "MsgBoxOKInPic", "确定", kNoticeOk}}};

// Both buttons here, the close button included, return kNoticeOk, so OnClose also ends with
// kNoticeOk.
const NoticeLayout kSamePathNotice = {
    IDD_SAME_PATH_NOTICE, "SameName", "提示",
    {{"该游戏已存在，无法重复导入。", "ChangeNameText", {}}}, false,
    {{kCloseId, "SameNameCloseBtn", "CloseBtnInPic", "关闭", kNoticeOk},
     {kOkId, "SameNameOKBtn", "MsgBoxOKInPic", "确定", kNoticeOk}}};

const NoticeLayout kChangePathFailNotice = {
    IDD_CHANGE_PATH_FAIL, "SameName", "提示",
    {{"该路径已被导入，修改路径失败。", "ChangeNameText", {}}}, false,
    {{kCloseId, "SameNameCloseBtn", "CloseBtnInPic", "关闭", kNoticeOk},
     {kOkId, "SameNameOKBtn", "MsgBoxOKInPic", "确定", kNoticeOk}}};

// Body lines have no place name, so they use the BodyLine rectangles directly. For example, index
// 2 gives {67, 87, 300, 103}, because 53 + 34 = 87 and 69 + 34 = 103.
const NoticeLayout kDeleteGameNotice = {
    IDD_DELETE_GAME_NOTICE, "NoGameNotice", "提示",
    {{"删除游戏将会删掉之前导入的游戏路径，", nullptr, BodyLine(0)},
     {"并不会删除游戏客户端，您还可以重新", nullptr, BodyLine(1)},
     {"导入该路径。确定要删除么？", nullptr, BodyLine(2)}},
    true,
    {{kCloseId, "NoGameNoticeBtn", "CloseBtnInPic", "关闭", kNoticeCancel},
     {kOkId, "NoGameNoticeCancelBtn", "MsgBoxOKInPic", "确定", kNoticeOk},
     {1035, "NoGameNoticeOKBtn", "MsgBoxCancelInPic", "取消", kNoticeCancel}}};

// The first CloseBtnInPic button is 1029, so closing the window ends with kNoticeCancel; only the
// import button returns kNoticeImport.
const NoticeLayout kNoGameNotice = {
    IDD_NO_GAME_NOTICE, "NoGameNotice", "提示",
    {{"请先下载并安装游戏。", nullptr, BodyLine(0)},
     {"如果已经安装，请点击导入按钮。", nullptr, BodyLine(1)}},
    true,
    {{1029, "NoGameNoticeBtn", "CloseBtnInPic", "关闭", kNoticeCancel},
     {1030, "NoGameNoticeCancelBtn", "CloseTxtBtnInPic", "确定", kNoticeCancel},
     {kOkId, "NoGameNoticeOKBtn", "ImportGameBtnInPic", "导入", kNoticeImport}}};

// The OK and cancel buttons use IDOK and IDCANCEL as control ids. Their clicks come with a control
// handle, so they reach the button loop in OnCommand and are not swallowed like the keyboard Enter
// and Esc.
const NoticeLayout kChangeGameNameLayout = {
    IDD_CHANGE_GAME_NAME, "ChangeName", "游戏重命名",
    {{"请输入新的游戏名称", "ChangeNameText", {}}}, false,
    {{kCloseId, "ChangeNameCloseBtn", "CloseBtnInPic", "关闭", kNoticeCancel},
     {IDOK, "ChangeNameOKBtn", "MsgBoxOKInPic", "确定", kNoticeOk},
     {IDCANCEL, "ChangeNameCancelBtn", "MsgBoxCancelInPic", "取消", kNoticeCancel}}};

// The layout is stored by value. The skin pointer may be null, and every use below checks it.
CSkinNoticeDlg::CSkinNoticeDlg(const NoticeLayout& layout)
    : m_layout(layout), m_skin(CClientSkin::Current()) {}

// Runs the same release as WM_DESTROY. OnDestroy nulls each handle, so a second run frees nothing
// twice.
CSkinNoticeDlg::~CSkinNoticeDlg() { OnDestroy(); }

// The template comes from the layout, not from the derived class's IDD.
INT_PTR CSkinNoticeDlg::DoModal(HWND parent) { return DoModalTemplate(m_layout.templateId, parent); }

HWND CSkinNoticeDlg::Create(HWND parent) { return CreateTemplate(m_layout.templateId, parent); }

// Finds a created button by its control id; returns null before OnInitDialog has created the
// buttons or when no button has that id.
CButtonEx* CSkinNoticeDlg::Button(int id) {
  for (auto& button : m_buttons)
    if (button->m_hWnd && ::GetDlgCtrlID(button->m_hWnd) == id) return button.get();
  return nullptr;
}

BOOL CSkinNoticeDlg::OnInitDialog(HWND, LPARAM) {
  // Fonts: the dialog's own, else 12-pixel 宋体; bold for the title.
  m_titleFont = CreateWindowFont(m_hWnd, FW_BOLD);
  m_bodyFont = CreateWindowFont(m_hWnd, FW_NORMAL);
  if (m_layout.icon)
    m_icon = static_cast<HICON>(::LoadImageA(ui::ResourceInstance(), MAKEINTRESOURCEA(kLobbyIcon),
                                             IMAGE_ICON, 32, 32, 0));

  // Size from the skin, centred over the owner (or the screen).
  const std::string prefix = m_layout.prefix;
  // The template's own size is kept unless the skin has a non-empty prefix + "Wnd" rectangle.
  RECT size{};
  if (m_skin && m_skin->FindRect(prefix + "Wnd", size) && size.right > size.left && size.bottom > size.top)
    CentreOverOwner(size.right - size.left, size.bottom - size.top);

  HBITMAP buttons = m_skin ? m_skin->FindPicture("ButtonUI") : nullptr;
  for (const NoticeButton& layoutButton : m_layout.buttons) {
    // Without a skin both rectangles stay zero, so every button is created at the client origin.
    RECT place{}, strip{};
    if (m_skin) {
      m_skin->FindRect(layoutButton.place, place);
      m_skin->FindRect(layoutButton.piece, strip);
    }
    auto button = std::make_unique<CButtonEx>();
    // The button is created one pixel square at the place corner. SetUp then receives the ButtonUI
    // picture, its strip and the tooltip, and MoveTo puts it back at the same corner.
    button->Create(m_hWnd, RECT{place.left, place.top, place.left + 1, place.top + 1}, layoutButton.id);
    button->SetUp(buttons, strip, layoutButton.tooltip);
    button->MoveTo(place.left, place.top);
    m_buttons.push_back(std::move(button));
  }

  if (m_skin) {
    // The nine-piece frame is kept for Paint. The window shape is applied only when the DlgBkgUI
    // picture exists.
    m_frame = NinePieceFrame(*m_skin, prefix);
    if (HBITMAP frame = m_skin->FindPicture("DlgBkgUI"))
      ApplyWindowShape(m_hWnd, frame, TopCornerPieces(*m_skin, prefix));
  }
  // Called last so that the derived dialog sees a sized window with its buttons already created.
  OnInitNotice();
  return TRUE;
}

void CSkinNoticeDlg::Paint(HDC dc) {
  const RECT client = GetClientRect();
  // All drawing goes to the memory DC first, so the white fill and the layers above it reach the
  // screen together.
  CMemDC memory(dc, client);
  ::FillRect(memory, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  // Drawing order: white ground, then the frame, then the icon, then the PaintExtra hook, then the
  // text, so text lies on top of any extra pieces such as the edit border.
  if (m_skin) DrawSkinPieces(memory, m_skin->FindPicture("DlgBkgUI"), m_frame);
  if (m_icon) ::DrawIconEx(memory, 20, 50, m_icon, 32, 32, 0, nullptr, DI_NORMAL);
  PaintExtra(memory);

  ::SetBkMode(memory, TRANSPARENT);
  HGDIOBJ previous = ::SelectObject(memory, m_titleFont);
  RECT title{10, 8, 150, 26};
  ::DrawTextA(memory, m_layout.title, -1, &title, DT_LEFT | DT_TOP | DT_NOPREFIX);
  ::SelectObject(memory, m_bodyFont);
  for (const NoticeLine& line : m_layout.lines) {
    RECT place = line.rect;
    // A line with a place name is drawn only if the skin finds that rectangle; a line without one
    // uses its fixed rect.
    if (line.place && !(m_skin && m_skin->FindRect(line.place, place))) continue;
    ::DrawTextA(memory, line.text, -1, &place, DT_LEFT | DT_TOP | DT_NOPREFIX);
  }
  ::SelectObject(memory, previous);
}

void CSkinNoticeDlg::OnCommand(UINT code, int id, HWND control) {
  // A command without a control comes from keys or menus. IDOK and IDCANCEL are dropped here,
  // which is why Enter and Esc never close a notice.
  if (!control) {
    // Enter and Esc (and menu commands) without a control close nothing.
    if (id == IDOK || id == IDCANCEL) return;
    SetMsgHandled(false);
    return;
  }
  for (const NoticeButton& layoutButton : m_layout.buttons) {
    if (layoutButton.id != id || code != BN_CLICKED) continue;
    // An id that matches a layout button only counts on BN_CLICKED; other notifications fall
    // through to the loop end as unhandled.
    if (!OnButton(id)) EndDialog(layoutButton.result);
    return;
  }
  SetMsgHandled(false);
}

// The result of the first button whose piece is CloseBtnInPic is used; IDCANCEL is only the
// fallback for layouts without such a button.
void CSkinNoticeDlg::OnClose() {
  for (const NoticeButton& layoutButton : m_layout.buttons) {
    if (std::string(layoutButton.piece) == "CloseBtnInPic") {
      EndDialog(layoutButton.result);
      return;
    }
  }
  EndDialog(IDCANCEL);
}

void CSkinNoticeDlg::OnDestroy() {
  m_buttons.clear();
  if (m_titleFont) ::DeleteObject(m_titleFont);
  if (m_bodyFont) ::DeleteObject(m_bodyFont);
  if (m_icon) ::DestroyIcon(m_icon);
  m_titleFont = m_bodyFont = nullptr;
  m_icon = nullptr;
  // Left unhandled so that the default WM_DESTROY processing still runs.
  SetMsgHandled(false);
}

CChangeGameNameDlg::CChangeGameNameDlg(const CGameStore& store, std::string initialName, std::string path)
    : CSkinNoticeDlg(kChangeGameNameLayout),
      m_store(store),
      m_initialName(std::move(initialName)),
      m_path(std::move(path)) {}

void CChangeGameNameDlg::OnInitNotice() {
  // Edit() looks up IDC_GAME_NAME_EDIT; the hook does nothing if the template has no such control.
  HWND edit = Edit();
  if (!edit) return;
  RECT place{};
  if (Skin() && Skin()->FindRect("ChangeNameEditCtrl", place))
    ::MoveWindow(edit, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
  if (Skin()) m_editBorder = EditBorderFrame(*Skin(), "ChangeNameEdit");
  ::SetWindowTextA(edit, m_initialName.c_str());
  ::SendMessageA(edit, EM_SETSEL, 0, -1);
  ::SetFocus(edit);
}

void CChangeGameNameDlg::PaintExtra(HDC dc) {
  if (Skin()) DrawSkinPieces(dc, Skin()->FindPicture("DlgBkgUI"), m_editBorder);
}

// Only IDOK is checked here. The close and cancel ids return false, so the dialog ends with
// kNoticeCancel and Name() stays empty.
bool CChangeGameNameDlg::OnButton(int id) {
  if (id != IDOK) return false;
  std::string text;
  if (HWND edit = Edit()) {
    // Reserves the length plus one byte for the terminator. The second resize trims to the count
    // GetWindowTextA actually copied, so no terminator is left in the name.
    text.resize(static_cast<std::size_t>(::GetWindowTextLengthA(edit)) + 1);
    text.resize(static_cast<std::size_t>(::GetWindowTextA(edit, &text[0], static_cast<int>(text.size()))));
  }
  const NameCheck check = CheckGameName(m_store, text, m_path);
  if (check == NameCheck::kAccepted) {
    m_name = text;
    return false;  // ends with 1
  }
  // A refusal handler, when set, replaces both built-in responses. Without one, a too-long name
  // gets a message box and any other refusal gets the same-name notice, opened modal over this
  // dialog.
  if (m_refusal) {
    m_refusal(check);
  } else if (check == NameCheck::kTooLong) {
    ::MessageBoxA(m_hWnd, "输入字符过多，请重新输入", "提示", MB_ICONEXCLAMATION);
  } else {
    CSameNameNoticeDlg notice;
    notice.DoModal(m_hWnd);
  }
  return true;  // stays open
}

}  // namespace vanto
