; The benchmark's NSIS peer: a silent zlib installer that extracts the payload
; tree to the folder given on its command line:
;   tree-nsis.exe /S /D=FOLDER
; makensis -DTREE=<payload tree> -DOUT=<installer> -DTARGET=<stub> bench/tree-installer.nsi
; TARGET is the stub: amd64-unicode (64-bit Windows, run under wine64) or
; x86-unicode (32-bit Windows, run under the 32-bit Wine).
Unicode true
Target ${TARGET}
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
