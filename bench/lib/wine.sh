# Sourced by bench/run: Windows programs under Wine, one Wine per
# architecture, each in a prefix of the benchmark's own with a server of its
# own, both on one display (a private Xvfb when DISPLAY is unset), run through
# the wine suite's driver (tests/wine/driver/main.cpp) built for that
# architecture, which starts a program and works its window as a user does.
#   win64  wine64: the 64-bit twin and the amd64 installer
#   win32  the 32-bit Wine (wine32): the stub users get and the x86 installer,
#          only where this machine runs 32-bit programs (scripts/runs-32bit)

declare -A wine_name=([win64]=wine64 [win32]=wine32)
declare -A wine_loader=([win64]=/usr/lib/wine/wine64 [win32]=/usr/lib/wine/wine)
declare -A wine_prefix=([win64]=$work/wine-prefix [win32]=$work/wine-prefix-win32)
# The 32-bit driver comes from a build of its own: see build_programs.
declare -A wine_driver=([win64]=$work/win64/wine_driver.exe [win32]=$work/win32-tests/wine_driver.exe)
# Debian's wineserver serves a prefix of either architecture.
wineserver=/usr/lib/wine/wineserver
export WINEDEBUG=-all

# The Wines measured: wine64, and the 32-bit one where this machine runs
# 32-bit programs. Says which in one line; never fails.
choose_wines() {
  local verdict
  wine_archs=(win64)
  if verdict=$("$root/scripts/runs-32bit" 2>/dev/null); then
    wine_archs+=(win32)
    echo "== $verdict"
    [[ "$verdict" != *emulation* ]] ||
      echo "== the wine32 rows are emulated: their times say nothing of a real 32-bit machine"
  else
    echo "== ${verdict:-32-bit programs: not known to run here} (no wine32 rows)"
  fi
}

has_wine() { [[ " ${wine_archs[*]} " == *" $1 "* ]]; }  # ARCH

# COMMAND in ARCH's prefix; WINEARCH makes a new prefix of that architecture.
in_wine() {  # ARCH COMMAND...
  WINEPREFIX=${wine_prefix[$1]} WINEARCH=$1 "${@:2}"
}

run_wine() { in_wine "$1" "${wine_loader[$1]}" "${@:2}"; }  # ARCH PROGRAM ARGUMENTS...

start_wine() {
  local arch
  if [ -z "${DISPLAY:-}" ]; then
    rm -f "$work/xvfb.display"
    Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/xvfb.display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$work/xvfb.display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n 1 "$work/xvfb.display")"
  fi
  for arch in "${wine_archs[@]}"; do start_prefix "$arch"; done
}

start_prefix() {  # ARCH
  if [ ! -e "${wine_prefix[$1]}/system.reg" ]; then
    echo "== making the ${wine_name[$1]} prefix (a minute or two, once)"
    # No network: keep wineboot from offering to download Mono and Gecko.
    WINEDLLOVERRIDES="mscoree,mshtml=" quietly "$work/wineboot-$1.log" run_wine "$1" wineboot --init
  fi
  # No window manager: Wine draws the frames itself and does not wait for one.
  quietly "$work/wine-reg-$1.log" run_wine "$1" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
  # One server per prefix for all its runs, so that no run pays its start:
  # once the one that served the set-up has ended.
  in_wine "$1" "$wineserver" -w
  in_wine "$1" "$wineserver" -p30
}

stop_wine() {
  local arch
  for arch in "${wine_archs[@]}"; do in_wine "$arch" "$wineserver" -k 2>/dev/null || true; done
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}

# Z: is the host's root. The driver takes a command line as it is, texts to
# type with backslashes doubled.
windows_path() { local path; path=$(realpath -m "$1"); path="Z:${path//\//\\}"; echo "$path"; }
driver_text() { echo "${1//\\/\\\\}"; }

# One command to the driver, one reply line back: "ok[ value]" or "error why".
ask() {
  local reply
  printf '%s\n' "$1" >&"${driver[1]}"
  IFS= read -r -t 1200 reply <&"${driver[0]}" || reply="error no reply"
  reply=${reply%$'\r'}
  [[ $reply == ok* ]] || { echo "bench: the driver said \"$reply\" to \"$1\"" >&2; return 1; }
}

# Wine runs each Windows process as one Unix process whose command line names
# the program. Until it ends, FILE holds its peak resident set (VmHWM, KiB)
# and its CPU time (user + system, clock ticks), sampled every 50 ms.
watch_process() {  # PROGRAM-NAME FILE
  local pid="" entry arg key value rest hwm=0
  local -a stat
  while [ -z "$pid" ]; do
    for entry in /proc/[0-9]*/cmdline; do
      IFS= read -r -d '' arg 2>/dev/null <"$entry" || continue
      if [[ $arg == *"$1"* ]]; then pid=${entry//[^0-9]/}; break; fi
    done
    [ -n "$pid" ] || sleep 0.05
  done
  while [ -e "/proc/$pid" ]; do
    while read -r key value rest; do
      [ "$key" = VmHWM: ] && hwm=$value
    done 2>/dev/null <"/proc/$pid/status"
    read -r -a stat 2>/dev/null <"/proc/$pid/stat" || break
    echo "$hwm $((stat[13] + stat[14]))" >"$2"
    sleep 0.05
  done
}

# Starts ARCH's driver and a watcher of PROGRAM; run_driven_end stops both
# and records LABEL: the seconds given, the watcher's peak and CPU time.
run_driven_start() {  # ARCH PROGRAM
  rm -f "$work/watch"
  watch_process "$(basename "$2")" "$work/watch" &
  watcher=$!
  coproc driver { run_wine "$1" "${wine_driver[$1]}" 2>/dev/null; }
}

run_driven_end() {  # LABEL SECONDS
  local kib=0 ticks=0
  exec {driver[1]}>&-  # end of input: the driver ends what the program started
  wait "$driver_PID" 2>/dev/null || true
  kill "$watcher" 2>/dev/null || true
  wait "$watcher" 2>/dev/null || true
  [ -s "$work/watch" ] && read -r kib ticks <"$work/watch"
  record "$1" "$2" "$(awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN { print t / hz }')" "$kib"
}

# The stub through a whole run: start, window, password and destination typed,
# OK clicked, to its exit, under ARCH's Wine. The typing is left out of the time.
# after_ok holds the part from the click to its exit.
time_stub() {  # LABEL ARCH PROGRAM DESTINATION
  local program=$3 started shown clicked ended
  run_driven_start "$2" "$program"
  started=$EPOCHREALTIME
  ask "start \"$(windows_path "$program")\""
  ask "window 60000"
  shown=$EPOCHREALTIME
  ask "type PasswordEdit $(driver_text "$password")"
  ask "replace DestinationEdit $(driver_text "$(windows_path "$4")")"
  clicked=$EPOCHREALTIME
  ask "click OkButton"
  ask "exit 1200000"
  ended=$EPOCHREALTIME
  run_driven_end "$1" "$(awk -v a="$started" -v b="$shown" -v c="$clicked" -v d="$ended" \
    'BEGIN { print (b - a) + (d - c) }')"
  after_ok=$(awk -v c="$clicked" -v d="$ended" 'BEGIN { print d - c }')
}

# A silent installer, started by the same driver, to its exit.
time_installer() {  # LABEL ARCH PROGRAM DESTINATION
  local program=$3 started ended
  run_driven_start "$2" "$program"
  started=$EPOCHREALTIME
  ask "start \"$(windows_path "$program")\" /S /D=$(windows_path "$4")"
  ask "exit 1200000"
  ended=$EPOCHREALTIME
  run_driven_end "$1" "$(awk -v a="$started" -v b="$ended" 'BEGIN { print b - a }')"
}
