/*
 * Loads one skin folder's Skin.ini into maps of texts and bitmaps keyed through SkinKey, and into
 * the SkinLayout's rectangles and Calculate entries. Also lists the folders under Skin that have a
 * display name, and decodes their previews only once Previews or FindPreview is called.
 * SelectSkin, EnumerateSkins and LoadSkin are separate steps, so m_currentSkinName and
 * m_loadedSkinName can differ. UnloadSkin and the destructor delete the skin pictures and preview
 * bitmaps the object holds.
 */
#include "lobby/skin/client_skin.h"

#include <shlwapi.h>

#include <algorithm>

#include "common/gbk_text.h"
#include "common/profile_file_read.h"
#include "common/win_handles.h"
#include "lobby/skin/skin_picture.h"

namespace vanto {

namespace {
// Set by the first constructor and cleared only by that object's destructor; an object constructed
// while another is current never becomes current, even after the first is destroyed.
CClientSkin* g_current = nullptr;

constexpr DWORD kValueBufferSize = 260;

bool FileExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// One section of the ini as (key, value) entries in file order: the keys a reader of a buffer
// of the file's size finds, each value read again by key (at most 259 bytes).
std::vector<std::pair<std::string, std::string>> ReadSection(const CProfileFile& ini, const char* section,
                                                             std::size_t fileSize) {
  // The file's own size bounds the key buffer, because no section's keys can be longer than the
  // file.
  const std::size_t bufferSize = fileSize < 2 ? 2 : fileSize;
  const std::string buffer = ini.SectionBuffer(section, bufferSize);
  std::vector<std::pair<std::string, std::string>> entries;
  for (std::string& key : SectionKeys(buffer.data(), std::min(buffer.size(), bufferSize))) {
    std::string value = ini.GetString(section, key, kValueBufferSize);
    entries.emplace_back(std::move(key), std::move(value));
  }
  return entries;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  // Keeps the trailing separator so a file name can be appended directly; a path with no separator
  // gives an empty folder.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
}  // namespace

CClientSkin::CClientSkin(std::string programFolder) {
  SetProgramFolder(std::move(programFolder));
  if (!g_current) g_current = this;
}

void CClientSkin::SetProgramFolder(std::string programFolder) {
  m_programFolder = std::move(programFolder);
  // "C:\Game" becomes "C:\Game\", a folder that already ends in either slash is kept, and an empty
  // folder stays empty, so paths stay relative.
  if (!m_programFolder.empty() && m_programFolder.back() != '\\' && m_programFolder.back() != '/')
    m_programFolder += '\\';
}

CClientSkin::~CClientSkin() {
  UnloadSkin();
  DeletePreviews();
  if (g_current == this) g_current = nullptr;
}

CClientSkin* CClientSkin::Current() { return g_current; }

std::string CClientSkin::SkinFolder(const std::string& folderName) const {
  return m_programFolder + "Skin\\" + folderName + "\\";
}

void CClientSkin::SelectSkin(const std::string& folderName, std::string* configuredName) {
  // A folder is taken only if it passes IsPlainSkinFolderName and holds a Skin.ini. On fallback
  // the caller's configured name is rewritten as well.
  if (IsPlainSkinFolderName(folderName) && FileExists(SkinFolder(folderName) + "Skin.ini")) {
    m_currentSkinName = folderName;
    return;
  }
  m_currentSkinName = kDefaultSkin;
  if (configuredName) *configuredName = kDefaultSkin;
}

int CClientSkin::EnumerateSkins() {
  m_skinList.clear();
  WIN32_FIND_DATAA found{};
  // Plain files, names IsCandidateSkinFolder rejects, folders without Skin.ini and skins with an
  // empty SkinName are all skipped and never listed.
  HANDLE search = ::FindFirstFileA((m_programFolder + "Skin\\*.*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
      const std::string name = found.cFileName;
      if (!IsCandidateSkinFolder(name)) continue;
      const std::string ini = SkinFolder(name) + "Skin.ini";
      if (!FileExists(ini)) continue;
      const CProfileFile file = ReadProfileFile(ini);
      const std::string displayName = file.GetString("NormalDefine", "SkinName", kValueBufferSize);
      if (displayName.empty()) continue;
      AddSkinPreview(name, ini, file);
      m_skinList.push_back(SkinEntry{name, displayName});
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
  }
  if (!m_skinList.empty()) {
    // Only listed skins can become current: a current folder without SkinName is not one.
    std::vector<std::string> folders;
    for (const SkinEntry& entry : m_skinList) folders.push_back(entry.folderName);
    const std::size_t current = FindCurrentSkinIndex(folders, m_currentSkinName);
    m_currentSkinName = m_skinList[current].folderName;
    // For the list [Blue, Red, Green] with current Red, Red is taken out at index 1 and put back
    // first, giving [Red, Blue, Green]; the others keep their order.
    SkinEntry entry = std::move(m_skinList[current]);
    m_skinList.erase(m_skinList.begin() + static_cast<std::ptrdiff_t>(current));
    m_skinList.insert(m_skinList.begin(), std::move(entry));
  }
  return static_cast<int>(m_skinList.size());
}

// The preview's source is checked here; the picture itself is decoded when a preview is
// first asked for (the skin chooser), not at start-up.
void CClientSkin::AddSkinPreview(const std::string& folderName, const std::string& iniPath,
                                 const CProfileFile& ini) {
  // A failed check only leaves the skin without a preview; EnumerateSkins still lists it.
  const std::string fileName = ini.GetString("Pic", "DlgBkgUI", kValueBufferSize);
  if (fileName.empty()) return;
  // The picture name is taken relative to the ini file's folder.
  const std::string path = FolderOf(iniPath) + fileName;
  if (!FileExists(path)) return;
  SkinRect rect;
  if (!ParseFourIntegers(ini.GetString("Region", "SkinPreviewInPic", kValueBufferSize), rect)) return;
  if (PictureKindOf(path) == SkinPictureKind::None) return;
  // A folder that already has a made or pending preview is not queued again, so enumerating twice
  // still gives one preview per folder.
  if (FindMadePreview(folderName)) return;
  for (const PendingPreview& pending : m_pendingPreviews)
    if (SamePath(pending.folderName, folderName)) return;
  m_pendingPreviews.push_back(PendingPreview{folderName, path, rect});
}

void CClientSkin::MakePendingPreviews() const {
  std::vector<PendingPreview> pending;
  // The queue is swapped out first, so each source is decoded at most once, even when its load
  // fails.
  pending.swap(m_pendingPreviews);
  for (const PendingPreview& source : pending) {
    UniqueBitmap picture(LoadSkinPicture(source.picturePath));
    if (!picture) continue;
    // The preview is cut from the picture: a rectangle larger than the picture is cut to it.
    SkinRect rect = source.rect;
    const SIZE size = PictureSize(picture.Get());
    // Left and top are clamped first, then right and bottom to no less than them, so sizes never
    // go negative. For example, 100,50,900,700 on a 640 x 480 picture becomes 100,50,640,480,
    // which is 540 x 430.
    rect.left = std::clamp<std::int32_t>(rect.left, 0, size.cx);
    rect.top = std::clamp<std::int32_t>(rect.top, 0, size.cy);
    rect.right = std::clamp<std::int32_t>(rect.right, rect.left, size.cx);
    rect.bottom = std::clamp<std::int32_t>(rect.bottom, rect.top, size.cy);
    UniqueBitmap preview(CopyPictureRect(picture.Get(), rect.left, rect.top, rect.Width(), rect.Height()));
    if (!preview) continue;
    // Release hands the bitmap over to m_previews, and DeletePreviews deletes it.
    m_previews.push_back(SkinPreview{source.folderName, preview.Release(), rect.Width(), rect.Height()});
  }
}

const std::vector<SkinPreview>& CClientSkin::Previews() const {
  // This is const yet decodes the pending previews, which is why both preview vectors are mutable.
  MakePendingPreviews();
  return m_previews;
}

const SkinPreview* CClientSkin::FindPreview(const std::string& folderName) const {
  MakePendingPreviews();
  return FindMadePreview(folderName);
}

const SkinPreview* CClientSkin::FindMadePreview(const std::string& folderName) const {
  for (const SkinPreview& preview : m_previews)
    if (SamePath(preview.folderName, folderName)) return &preview;
  return nullptr;
}

void CClientSkin::DeletePreviews() {
  for (SkinPreview& preview : m_previews)
    if (preview.picture) ::DeleteObject(preview.picture);
  m_previews.clear();
  m_pendingPreviews.clear();
}

bool CClientSkin::LoadSkin(const std::string& folderName) {
  // A skin that cannot be read leaves the one in use whole: the windows still hold its
  // pictures and go on drawing with them.
  if (!IsPlainSkinFolderName(folderName)) return false;
  const std::string iniPath = SkinFolder(folderName) + "Skin.ini";
  std::size_t size = 0;
  const CProfileFile ini = ReadProfileFile(iniPath, &size);
  if (size == 0) return false;

  SkinRect client;
  // The client rectangle is kept across UnloadSkin. Only when none is known is it seeded as the
  // screen width less 50 by 580 high.
  if (!m_layout.Rects().Find("client", client))
    client = SkinRect{0, 0, ::GetSystemMetrics(SM_CXSCREEN) - 50, 580};
  UnloadSkin();
  m_layout.Rects().SetKey("client", client);
  m_loadedSkinName = folderName;
  m_iniPath = iniPath;

  for (const auto& [key, value] : ReadSection(ini, "ParamName", size))
    if (!value.empty()) m_texts[SkinKey(key)] = value;

  const std::string pictureFolder = SkinFolder(folderName);
  for (const auto& [key, value] : ReadSection(ini, "Pic", size)) {
    if (value.empty()) continue;
    HBITMAP picture = LoadSkinPicture(pictureFolder + value);
    // A picture that fails to load leaves its key unset, so FindPicture returns null for it.
    if (!picture) continue;
    HBITMAP& slot = m_pictures[SkinKey(key)];
    if (slot) ::DeleteObject(slot);  // a key written twice: the later file replaces it
    slot = picture;
  }

  for (const auto& [key, value] : ReadSection(ini, "Region", size)) {
    SkinRect rect;
    // Values that are not four integers are dropped; FindColor reads the first three numbers of a
    // Region entry as R, G and B.
    if (ParseFourIntegers(value, rect)) m_layout.Rects().Set(key, rect);
  }

  // Calculate is read once here and re-evaluated on every resize without touching the file.
  m_layout.SetCalculateEntries(ReadSection(ini, "Calculate", size));
  m_loaded = true;
  // m_loaded is set first because Recalculate does nothing while it is false.
  Recalculate();
  return true;
}

void CClientSkin::UnloadSkin() {
  for (auto& [name, picture] : m_pictures)
    if (picture) ::DeleteObject(picture);
  m_pictures.clear();
  m_layout.Clear();
  m_loadedSkinName.clear();
  m_iniPath.clear();
  m_loaded = false;
}

HBITMAP CClientSkin::FindPicture(std::string_view name) const {
  auto it = m_pictures.find(SkinKey(name));
  return it == m_pictures.end() ? nullptr : it->second;
}

bool CClientSkin::FindRect(std::string_view name, SkinRect& out) const {
  return m_layout.Rects().Find(name, out);
}

bool CClientSkin::FindRect(std::string_view name, RECT& out) const {
  SkinRect rect;
  if (!FindRect(name, rect)) return false;
  // A Region right of 100000 comes out as 32767 before narrowing to LONG.
  auto clamp = [](std::int32_t value) {
    return static_cast<LONG>(std::clamp<long>(value, -kMaxWindowCoordinate, kMaxWindowCoordinate));
  };
  out = RECT{clamp(rect.left), clamp(rect.top), clamp(rect.right), clamp(rect.bottom)};
  return true;
}

COLORREF CClientSkin::FindColor(std::string_view name, COLORREF fallback) const {
  SkinRect rect;
  if (!FindRect(name, rect)) return fallback;
  // Only the low byte of each number is used: 300,20,5 gives RGB(44, 20, 5).
  return RGB(rect.left & 0xFF, rect.top & 0xFF, rect.right & 0xFF);
}

std::string CClientSkin::FindText(std::string_view name) const {
  auto it = m_texts.find(SkinKey(name));
  return it == m_texts.end() ? std::string() : it->second;
}

void CClientSkin::SetClientSize(int width, int height) {
  // Ignored until a skin is loaded, so a resize before LoadSkin never reaches the layout.
  if (m_loaded) m_layout.SetClientSize(width, height);
}

void CClientSkin::Recalculate() {
  if (m_loaded) m_layout.Recalculate();
}

}  // namespace vanto
