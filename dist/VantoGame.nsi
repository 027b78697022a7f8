; Installer of the lobby and its crash reporter, built on Linux with makensis.
;   makensis -DVERSION=1.0.4.8 -DSTAGE=<program files> -DOUTFILE=<setup.exe> VantoGame.nsi
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"

Name "Halvex游戏大厅"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Halvex\VantoGame"
InstallDirRegKey HKLM "Software\Halvex\VantoLobbySetup" "InstallDir"
BrandingText "Halvex游戏大厅 ${VERSION}"
VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductName" "VantoGame"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileDescription" "Halvex游戏大厅安装程序"
VIAddVersionKey /LANG=2052 "CompanyName" "Halvex"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\VantoGame.exe"
!define MUI_FINISHPAGE_RUN_TEXT "启动Halvex游戏大厅"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Section "Install"
  SetOutPath "$INSTDIR"
  File "${STAGE}/VantoGame.exe"
  File "${STAGE}/Tellback.exe"
  ; An existing Servers.ini was set up by the player or the publisher: keep it.
  SetOverwrite off
  File "${STAGE}/Servers.ini"
  SetOverwrite on
  File /nonfatal /r "${STAGE}/Skin"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateDirectory "$SMPROGRAMS\Halvex游戏大厅"
  CreateShortCut "$SMPROGRAMS\Halvex游戏大厅\Halvex游戏大厅.lnk" "$INSTDIR\VantoGame.exe"
  CreateShortCut "$SMPROGRAMS\Halvex游戏大厅\卸载.lnk" "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "Software\Halvex\VantoLobbySetup" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\VantoGame" "DisplayName" "Halvex游戏大厅"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\VantoGame" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\VantoGame" "UninstallString" '"$INSTDIR\Uninstall.exe"'
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\VantoGame.exe"
  Delete "$INSTDIR\VantoGame.bin"
  Delete "$INSTDIR\Tellback.exe"
  Delete "$INSTDIR\Servers.ini"
  Delete "$INSTDIR\VTConfig.ini"
  Delete "$INSTDIR\VantoGame.zip"
  Delete "$INSTDIR\VantoGame.zip.vt"
  RMDir /r "$INSTDIR\Skin"
  RMDir /r "$INSTDIR\Patch"
  RMDir /r "$INSTDIR\DownLoadTmpPath"
  ; The player's own game list stays unless the player asks to remove it (a silent uninstall
  ; keeps it).
  MessageBox MB_YESNO|MB_ICONQUESTION "是否同时删除您的游戏列表？$\r$\n选择“否”将保留游戏列表，重新安装后可继续使用。" /SD IDNO IDNO keep_list
    Delete "$INSTDIR\LocalConfig.ini"
  keep_list:
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Halvex游戏大厅\Halvex游戏大厅.lnk"
  Delete "$SMPROGRAMS\Halvex游戏大厅\卸载.lnk"
  RMDir "$SMPROGRAMS\Halvex游戏大厅"
  DeleteRegKey HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\VantoGame"
  DeleteRegKey HKLM "Software\Halvex\VantoLobbySetup"
SectionEnd
