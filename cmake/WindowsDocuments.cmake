# Writes the documents of the Windows zip into the install root, run by the
# zip's install rule with ombrix_source and ombrix_version set: README.txt,
# dad.txt (the manual page as plain text), LICENSE and THIRD-PARTY-NOTICES,
# all with CRLF line ends, which every Windows editor shows as lines.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

function(write_windows_text name content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE "${root}/${name}" "${content}")
endfunction()

file(READ "${ombrix_source}/packaging/windows/README.txt" readme)
string(REPLACE "@PROJECT_VERSION@" "${ombrix_version}" readme "${readme}")
write_windows_text(README.txt "${readme}")

# No hyphenation, no bold or underline by overstriking, no terminal escapes.
execute_process(COMMAND groff -man -Tascii -P-bcu -rHY=0 "${ombrix_source}/docs/dad.1"
                OUTPUT_VARIABLE manual RESULT_VARIABLE failed)
if(failed OR NOT manual)
  message(FATAL_ERROR "groff could not format docs/dad.1 (Debian: groff-base)")
endif()
write_windows_text(dad.txt "${manual}")

foreach(name LICENSE THIRD-PARTY-NOTICES)
  file(READ "${ombrix_source}/${name}" text)
  write_windows_text(${name} "${text}")
endforeach()
