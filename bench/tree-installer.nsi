; The benchmark's NSIS peer: a silent zlib installer for 64-bit Windows that
; extracts the payload tree to the folder given on its command line:
;   tree-nsis.exe /S /D=FOLDER
; makensis -DTREE=<payload tree> -DOUT=<installer> bench/tree-installer.nsi
Unicode true
Target amd64-unicode
SetCompressor zlib
Name "Ombrix benchmark"
OutFile "${OUT}"
InstallDir "$TEMP\ombrix-bench"
RequestExecutionLevel user
SilentInstall silent

Section
  SetOutPath "$INSTDIR"
  File /r "${TREE}"
SectionEnd
