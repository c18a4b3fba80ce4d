; The Parvex installer. Built by cmake/WindowsPackage.cmake, which defines VERSION (and
; VERSION4, the same in four numbers), OUTFILE, LICENSE, ICON and PROGRAMS (the generated
; list of the programs it installs).
; The 64-bit Unicode stub: the default 32-bit one does not start where only 64-bit Windows
; code runs, and the 64-bit one sees the 64-bit Program Files and registry without redirection.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!include MUI2.nsh
!include "${PROGRAMS}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Parvex"
!define UNINSTALLER "Uninstall Parvex.exe"

Name "Parvex"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Parvex"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
BrandingText "Parvex ${VERSION}"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=1033 "ProductName" "Parvex"
VIAddVersionKey /LANG=1033 "CompanyName" "Morrowfen"
VIAddVersionKey /LANG=1033 "FileDescription" "Parvex setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 Morrowfen"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Parvex"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  !insertmacro InstallPrograms
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  CreateDirectory "$SMPROGRAMS\Parvex"
  !ifdef WINDOW_PROGRAM
    CreateShortcut "$SMPROGRAMS\Parvex\Parvex.lnk" "$INSTDIR\parvex.exe"
  !endif
  CreateShortcut "$SMPROGRAMS\Parvex\Uninstall Parvex.lnk" "$INSTDIR\${UNINSTALLER}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Parvex"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Morrowfen"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${ICON_PROGRAM},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes only what the installer put there, by name: the settings under HKEY_CURRENT_USER
; and any file the user left in the folder stay, and so does the folder then.
Section "Uninstall"
  SetShellVarContext all
  !insertmacro RemovePrograms
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  !ifdef WINDOW_PROGRAM
    Delete "$SMPROGRAMS\Parvex\Parvex.lnk"
  !endif
  Delete "$SMPROGRAMS\Parvex\Uninstall Parvex.lnk"
  RMDir "$SMPROGRAMS\Parvex"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
