; The Windows installer: per user, without admin rights, into
; %LOCALAPPDATA%\Programs\buzzpanel, with a Start-menu entry, an optional
; desktop shortcut and an uninstaller listed in "Apps and features".
; scripts/windows.sh passes VERSION, STAGE (the packed folder), ICON, OUTFILE and
; UNLIST (the uninstaller's Delete/RMDir lines for what STAGE holds).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\buzzpanel"

Name "buzzpanel ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\buzzpanel"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "buzzpanel ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "buzzpanel"
VIAddVersionKey /LANG=1033 "FileDescription" "buzzpanel ${VERSION} setup"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "buzzpanel developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "buzzpanel developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\buzzpanel.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "--in-documents"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"
!insertmacro MUI_LANGUAGE "English"

LangString DESKTOP ${LANG_RUSSIAN} "Ярлык на рабочем столе"
LangString DESKTOP ${LANG_ENGLISH} "Desktop shortcut"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "buzzpanel" SecMain
  SectionIn RO
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The menu entry plays in the user's Documents, as on Linux.
  CreateShortcut "$SMPROGRAMS\buzzpanel.lnk" "$INSTDIR\buzzpanel.exe" "--in-documents" \
    "$INSTDIR\buzzpanel.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "buzzpanel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "buzzpanel developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\buzzpanel.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "$(DESKTOP)" SecDesktop
  CreateShortcut "$DESKTOP\buzzpanel.lnk" "$INSTDIR\buzzpanel.exe" "--in-documents" \
    "$INSTDIR\buzzpanel.exe" 0
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\buzzpanel.lnk"
  Delete "$DESKTOP\buzzpanel.lnk"
  ; Only the files this installer wrote (listed by scripts/windows.sh): the
  ; folder may hold the user's own. The score logs live in Documents\Buzzpanel
  ; and the settings in the registry under buzzpanel: both are the user's, and stay.
  !include "${UNLIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
