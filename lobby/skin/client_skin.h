// The process-wide skin object: loads one skin folder (texts, pictures, rectangles and
// colours, layout expressions), re-evaluates the layout on resize and lists the installed
// skins with their preview pictures. Window thread only.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/profile_file.h"
#include "lobby/skin/layout_expression.h"
#include "lobby/skin/skin_rules.h"

namespace vanto {

struct SkinEntry {
  std::string folderName;
  std::string displayName;  // SkinName of section NormalDefine
};

struct SkinPreview {
  std::string folderName;
  HBITMAP picture = nullptr;  // owned by the skin object
  int width = 0;
  int height = 0;
};

class CClientSkin {
 public:
  // `programFolder` ends with a backslash; skins live in its Skin folder.
  explicit CClientSkin(std::string programFolder = std::string());
  ~CClientSkin();
  CClientSkin(const CClientSkin&) = delete;
  CClientSkin& operator=(const CClientSkin&) = delete;

  // The skin object of the process (the first one constructed), or null.
  static CClientSkin* Current();
  // For an owner that learns the program folder after constructing the skin object.
  void SetProgramFolder(std::string programFolder);

  // Chooses the skin folder to use: `folderName` when its Skin.ini exists, otherwise the
  // default skin, which is then also written to *configuredName (the application's DefSkin).
  void SelectSkin(const std::string& folderName, std::string* configuredName = nullptr);
  // Rebuilds the skin list and the previews' sources; the current skin comes first. Returns
  // the count.
  int EnumerateSkins();
  bool LoadSkin(const std::string& folderName);
  void UnloadSkin();

  HBITMAP FindPicture(std::string_view name) const;
  // Leaves `out` untouched and returns false when the name is unknown.
  bool FindRect(std::string_view name, SkinRect& out) const;
  // For windows and drawing: each value kept within +-kMaxWindowCoordinate, so sizes taken
  // from it (right - left) never overflow and a hostile skin asks no window or bitmap for
  // more than the platform's coordinate space.
  bool FindRect(std::string_view name, RECT& out) const;
  static constexpr long kMaxWindowCoordinate = 32767;
  // A colour record R,G,B,0, or `fallback` when missing.
  COLORREF FindColor(std::string_view name, COLORREF fallback) const;
  // A text of section ParamName (empty when missing).
  std::string FindText(std::string_view name) const;

  void SetClientSize(int width, int height);
  void Recalculate();

  bool IsLoaded() const { return m_loaded; }
  const std::string& ProgramFolder() const { return m_programFolder; }
  const std::string& CurrentSkinName() const { return m_currentSkinName; }
  const std::string& LoadedSkinName() const { return m_loadedSkinName; }
  const std::string& IniPath() const { return m_iniPath; }
  const std::vector<SkinEntry>& SkinList() const { return m_skinList; }
  // The previews of the listed skins (their pictures are decoded on the first of these calls).
  const std::vector<SkinPreview>& Previews() const;
  const SkinPreview* FindPreview(const std::string& folderName) const;
  std::size_t PictureCount() const { return m_pictures.size(); }

 private:
  std::string SkinFolder(const std::string& folderName) const;
  struct PendingPreview {
    std::string folderName;
    std::string picturePath;
    SkinRect rect;
  };
  void AddSkinPreview(const std::string& folderName, const std::string& iniPath, const CProfileFile& ini);
  void MakePendingPreviews() const;
  const SkinPreview* FindMadePreview(const std::string& folderName) const;
  void DeletePreviews();

  std::string m_programFolder;
  std::vector<SkinEntry> m_skinList;
  std::string m_currentSkinName;
  std::string m_loadedSkinName;
  std::string m_iniPath;
  std::unordered_map<std::string, std::string> m_texts;
  SkinLayout m_layout;
  std::unordered_map<std::string, HBITMAP> m_pictures;
  mutable std::vector<SkinPreview> m_previews;
  mutable std::vector<PendingPreview> m_pendingPreviews;
  bool m_loaded = false;
};

}  // namespace vanto
