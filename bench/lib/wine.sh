# Sourced by bench/run: Windows programs under wine64 in a prefix of the
# benchmark's own, on a display (a private Xvfb when DISPLAY is unset), run
# through the wine suite's driver (tests/wine/driver/main.cpp), which starts
# a program and works its window as a user does.

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
export WINEPREFIX="$work/wine-prefix" WINEDEBUG=-all

start_wine() {
  if [ -z "${DISPLAY:-}" ]; then
    rm -f "$work/xvfb.display"
    Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/xvfb.display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$work/xvfb.display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n 1 "$work/xvfb.display")"
  fi
  if [ ! -e "$WINEPREFIX/system.reg" ]; then
    # No network: keep wineboot from offering to download Mono and Gecko.
    WINEDLLOVERRIDES="mscoree,mshtml=" quietly "$work/wineboot.log" "$wine" wineboot --init
  fi
  # No window manager: Wine draws the frames itself and does not wait for one.
  quietly "$work/wine-reg.log" "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
  # One server for all runs, so that no run pays its start: once the one
  # that served the set-up has ended.
  "$wineserver" -w
  "$wineserver" -p30
}

stop_wine() {
  "$wineserver" -k 2>/dev/null || true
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

# Starts the driver and a watcher of PROGRAM; run_driven_end stops both and
# records LABEL: the seconds given, the watcher's peak and CPU time.
run_driven_start() {  # PROGRAM
  rm -f "$work/watch"
  watch_process "$(basename "$1")" "$work/watch" &
  watcher=$!
  coproc driver { exec "$wine" "$work/win64/wine_driver.exe" 2>/dev/null; }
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
# OK clicked, to its exit. The typing is left out of the time.
time_stub() {  # LABEL PROGRAM DESTINATION
  local program=$2 started shown clicked ended
  run_driven_start "$program"
  started=$EPOCHREALTIME
  ask "start \"$(windows_path "$program")\""
  ask "window 60000"
  shown=$EPOCHREALTIME
  ask "type PasswordEdit $(driver_text "$password")"
  ask "replace DestinationEdit $(driver_text "$(windows_path "$3")")"
  clicked=$EPOCHREALTIME
  ask "click OkButton"
  ask "exit 1200000"
  ended=$EPOCHREALTIME
  run_driven_end "$1" "$(awk -v a="$started" -v b="$shown" -v c="$clicked" -v d="$ended" \
    'BEGIN { print (b - a) + (d - c) }')"
}

# A silent installer, started by the same driver, to its exit.
time_installer() {  # LABEL PROGRAM DESTINATION
  local program=$2 started ended
  run_driven_start "$program"
  started=$EPOCHREALTIME
  ask "start \"$(windows_path "$program")\" /S /D=$(windows_path "$3")"
  ask "exit 1200000"
  ended=$EPOCHREALTIME
  run_driven_end "$1" "$(awk -v a="$started" -v b="$ended" 'BEGIN { print b - a }')"
}
