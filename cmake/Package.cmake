# The Debian package, made by cpack in the release build (scripts/make-deb):
# dad from this build, the stubs from the win32 and win64 builds, which cpack
# installs into the same root, and what Debian asks beside them.
set(OMBRIX_PACKAGE_WIN32_BUILD ${CMAKE_SOURCE_DIR}/build/win32 CACHE PATH
    "Build folder of the 32-bit stub that the package carries")
set(OMBRIX_PACKAGE_WIN64_BUILD ${CMAKE_SOURCE_DIR}/build/win64 CACHE PATH
    "Build folder of the 64-bit stub that the package carries")
# A stand-in address: the .example domain is reserved and reaches no one
# (packaging/copyright says so too).
set(OMBRIX_MAINTAINER "Ombrix maintainers <maintainers@ombrix.example>")

# The changelog is dated by the last commit, so that rebuilding the same tree
# makes the same package.
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%aD WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE OMBRIX_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT OMBRIX_CHANGELOG_DATE)
  string(TIMESTAMP OMBRIX_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()
set(package_dir ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${package_dir}/changelog @ONLY)

# gzip -n: no name or time in the header, as Debian wants for reproducible
# packages. Debian also wants documents over 4 KB compressed: the notices.
add_custom_command(
  OUTPUT ${package_dir}/dad.1.gz ${package_dir}/changelog.gz ${package_dir}/THIRD-PARTY-NOTICES.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/docs/dad.1 ${package_dir}/dad.1
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/THIRD-PARTY-NOTICES ${package_dir}/THIRD-PARTY-NOTICES
  COMMAND gzip -9nf ${package_dir}/dad.1 ${package_dir}/THIRD-PARTY-NOTICES
  COMMAND gzip -9nkf ${package_dir}/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/dad.1 ${package_dir}/changelog ${CMAKE_SOURCE_DIR}/THIRD-PARTY-NOTICES
  VERBATIM)
add_custom_target(ombrix_package_documents ALL
                  DEPENDS ${package_dir}/dad.1.gz ${package_dir}/changelog.gz ${package_dir}/THIRD-PARTY-NOTICES.gz)

install(FILES ${package_dir}/dad.1.gz DESTINATION share/man/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/bash-completion/dad DESTINATION share/bash-completion/completions)
# A native Debian package (no revision in its version) names it changelog.gz.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${package_dir}/changelog.gz
              ${package_dir}/THIRD-PARTY-NOTICES.gz DESTINATION share/doc/ombrix)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ombrix)
set(CPACK_PACKAGE_VENDOR Ombrix)
set(CPACK_PACKAGE_CONTACT ${OMBRIX_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-extracting encrypted packages for Windows, made on Linux")
# CPack does not wrap the description, and Debian wants lines of at most 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "dad packs files and folders into a Windows program, ombrix.exe, that asks\n"
       "for a password and a destination folder, decrypts the files (AES-256-CBC)\n"
       "and writes them. dad also shows, lists, tests and extracts such packages.\n"
       "\n"
       "The package holds dad and the 32-bit and 64-bit extractors.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};ombrix;ALL;/"
    "${OMBRIX_PACKAGE_WIN32_BUILD};ombrix;ALL;/"
    "${OMBRIX_PACKAGE_WIN64_BUILD};ombrix;ALL;/")
include(CPack)
