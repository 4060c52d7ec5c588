; The benchmark's NSIS peer for the fixed cost: a silent installer that
; writes nothing, started and ended beside the stub on a package of one
; small file.
;   makensis -DOUT=<installer> -DTARGET=<stub> bench/empty-installer.nsi
Unicode true
Target ${TARGET}
SetCompressor zlib
Name "Ombrix benchmark"
OutFile "${OUT}"
RequestExecutionLevel user
SilentInstall silent

Section
SectionEnd
