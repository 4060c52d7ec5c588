# The Windows zip, ombrix-<version>-windows.zip, made by cpack in the win64
# build (scripts/make-release): x64\ holds this build's dad.exe and stub, x86\
# those of the win32 build, which cpack installs into the same root, and the
# top the documents. Each dad.exe packs with the ombrix.exe in its own folder.
# The rules belong to the component windows_zip only, so that installing a
# Windows build, or the Debian package made from it, takes none of them.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(zip_folder x86)
else()
  set(zip_folder x64)
endif()
if(TARGET ombrix AND TARGET dad)
  install(TARGETS ombrix dad DESTINATION ${zip_folder} COMPONENT windows_zip EXCLUDE_FROM_ALL)
endif()
if(zip_folder STREQUAL x86)
  return()
endif()

set(OMBRIX_PACKAGE_WIN32_BUILD ${CMAKE_SOURCE_DIR}/build/win32 CACHE PATH
    "Build folder of the x86 dad.exe and stub that the Windows zip carries")

# The documents are written when the zip is made, with Windows' line ends.
install(CODE "
  set(ombrix_source \"${CMAKE_SOURCE_DIR}\")
  set(ombrix_version \"${PROJECT_VERSION}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/WindowsDocuments.cmake\")"
  COMPONENT windows_zip EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ombrix)
set(CPACK_PACKAGE_VENDOR Ombrix)
set(CPACK_PACKAGE_FILE_NAME ombrix-${PROJECT_VERSION}-windows)
# x64\ and x86\ at the top of the zip, as the README names them.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};ombrix;windows_zip;/"
    "${OMBRIX_PACKAGE_WIN32_BUILD};ombrix;windows_zip;/")
include(CPack)
