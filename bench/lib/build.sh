# Sourced by bench/run: what the benchmark needs on this machine, and the
# programs it measures, built from one commit.

# The project's installer (which adds wine32 where 32-bit programs run), with
# the peers and tools only the benchmark uses.
install_missing() {
  "$root/scripts/install-deps" 7zip nsis nsis-common openssl qpdf time
}

# A worktree of its own at the commit measured, so that edits in progress in
# the main tree stay out of the figures. A checkout rewrites only the files
# that differ, so the builds stay incremental.
checkout_measured() {  # REV, as the main tree names it
  local commit
  commit=$(git -C "$root" rev-parse --verify "$1^{commit}")
  if [ -e "$work/source/.git" ]; then
    git -C "$work/source" checkout -q --detach "$commit"
  else
    git -C "$root" worktree add -q --force --detach "$work/source" "$commit"
  fi
  measured=$(git -C "$work/source" log -1 --format='%h %cd %s' --date=format:'%Y-%m-%d %H:%M')
}

# Runs a command with its output in LOG, shown only when it fails.
quietly() {  # LOG COMMAND...
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { cat "$log"; return 1; }
}

configure() {  # FOLDER CMAKE-ARGS...
  local folder=$1
  shift
  [ -e "$folder/build.ninja" ] || quietly "$folder-configure.log" cmake -S "$work/source" -B "$folder" -G Ninja "$@"
}

# Release builds without sanitizers: dad and the decrypt bench natively, the
# 64-bit stub and the driver that works its window, the 32-bit stub as
# shipped (MinSizeRel) and, for the 32-bit Wine, a 32-bit driver.
build_programs() {
  local toolchains=$work/source/cmake
  echo "== building $measured"
  configure "$work/native" -DCMAKE_BUILD_TYPE=Release -DOMBRIX_SANITIZE=OFF -DOMBRIX_TESTS=OFF
  quietly "$work/native.log" cmake --build "$work/native" -j2 --target dad
  if cmake --build "$work/native" --target help | grep -q '^decrypt_bench:'; then
    quietly "$work/native.log" cmake --build "$work/native" -j2 --target decrypt_bench
  fi
  configure "$work/win64" -DCMAKE_TOOLCHAIN_FILE="$toolchains/mingw-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release
  quietly "$work/win64.log" cmake --build "$work/win64" -j2 --target ombrix wine_driver
  configure "$work/win32" -DCMAKE_TOOLCHAIN_FILE="$toolchains/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DOMBRIX_TESTS=OFF
  quietly "$work/win32.log" cmake --build "$work/win32" -j2 --target ombrix
  # The driver is part of the test harness, which the shipping toolchain (win32
  # threads) cannot build; the posix one can. A commit from before that
  # toolchain file takes the main tree's.
  if has_wine win32; then
    local posix=$toolchains/mingw-i686-posix.cmake
    [ -e "$posix" ] || posix=$root/cmake/mingw-i686-posix.cmake
    configure "$work/win32-tests" -DCMAKE_TOOLCHAIN_FILE="$posix" -DCMAKE_BUILD_TYPE=Release -DOMBRIX_TESTS=ON
    quietly "$work/win32-tests.log" cmake --build "$work/win32-tests" -j2 --target wine_driver
  fi
  c++ -std=c++17 -O2 -Wall -Wextra "$bench/make_payload.cpp" -o "$work/bench_payload"
  c++ -std=c++17 -O2 -Wall -Wextra "$bench/inflate_alone.cpp" -o "$work/bench_inflate_alone" -lz
}
