# What dad's workers need (tools/dad/Workers.h, FastInflate, FastBodies):
# threads where the runtime has them, and natively ISA-L's inflater (Debian:
# libisal-dev, installed by scripts/install-deps). The Windows builds of dad
# inflate with zlib alone; the stub links none of it.
add_library(ombrix_dad_workers INTERFACE)
find_package(Threads)
if(Threads_FOUND)
  target_link_libraries(ombrix_dad_workers INTERFACE Threads::Threads)
endif()
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ISAL REQUIRED IMPORTED_TARGET libisal)
  target_link_libraries(ombrix_dad_workers INTERFACE PkgConfig::ISAL)
  target_compile_definitions(ombrix_dad_workers INTERFACE OMBRIX_HAVE_ISAL)
endif()
