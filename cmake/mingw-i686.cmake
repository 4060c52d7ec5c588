# Cross build for 32-bit Windows: the shipping stub.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
# The win32 thread model: its runtime uses Windows' own locks, where the posix
# one links winpthreads (some 40 KB) into the stub. It has no std::thread or
# std::mutex, which the stub does not use (GoogleTest does: the suites run in
# the win64 build).
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# zlib linked in, not beside the program as zlib1.dll (Windows has none of its own).
set(ZLIB_USE_STATIC_LIBS ON)
