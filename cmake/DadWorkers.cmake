# What dad's workers need (tools/dad/parallel/Workers.h, IgzipInflater, WorkerBodies):
# threads where the runtime has them, and natively ISA-L's inflater (Debian:
# libisal-dev, installed by scripts/install-deps). The Windows builds of dad
# inflate with zlib alone; the stub links none of it.
#
# OMBRIX_HAVE_THREADS, the one thread switch: 1 where CMake finds threads and
# the standard library has std::thread (the 32-bit build's win32 thread model
# has none), else 0, and Workers.h takes its serial stand-ins.
add_library(ombrix_dad_workers INTERFACE)
find_package(Threads)
set(OMBRIX_HAVE_THREADS 0)
if(Threads_FOUND)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_LIBRARIES Threads::Threads)
  check_cxx_source_compiles("#include <thread>
int main() { std::thread worker([] {}); worker.join(); }" OMBRIX_STD_THREAD_WORKS)
  unset(CMAKE_REQUIRED_LIBRARIES)
  if(OMBRIX_STD_THREAD_WORKS)
    set(OMBRIX_HAVE_THREADS 1)
    target_link_libraries(ombrix_dad_workers INTERFACE Threads::Threads)
  endif()
endif()
target_compile_definitions(ombrix_dad_workers INTERFACE OMBRIX_HAVE_THREADS=${OMBRIX_HAVE_THREADS})
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ISAL REQUIRED IMPORTED_TARGET libisal)
  target_link_libraries(ombrix_dad_workers INTERFACE PkgConfig::ISAL)
  target_compile_definitions(ombrix_dad_workers INTERFACE OMBRIX_HAVE_ISAL)
endif()
