# Cross build of the test suites for 32-bit Windows, run under the 32-bit Wine.
# The posix thread model: GoogleTest needs std::mutex, which the win32 model of
# the shipping stub's compiler (mingw-i686.cmake) lacks. The code under test is
# the same; the stub itself keeps its own build.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR env OMBRIX_WINE_ARCH=win32 ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
# zlib linked in, not beside the program as zlib1.dll (Windows has none of its own).
set(ZLIB_USE_STATIC_LIBS ON)
