# Sourced by bench/run: each measured run keeps, under its label, its wall
# time, its CPU time (user + system) and its peak resident memory.

declare -A wall cpu peak  # label -> "seconds seconds ...", "...", highest KiB

record() {  # LABEL WALL-SECONDS CPU-SECONDS PEAK-KIB
  wall[$1]+="$2 "
  cpu[$1]+="$3 "
  if (($4 > ${peak[$1]:-0})); then peak[$1]=$4; fi
}

fresh_output() { rm -rf "$work/out"; mkdir -p "$work/out"; }

# GNU time's "user system max-RSS" line, read from FILE; it writes a status
# line before it when the program failed, which set -e has stopped at by then.
read_time() { tail -n 1 "$1"; }

# A native program: GNU time gives its CPU time and maximum resident set.
time_native() {  # LABEL COMMAND...
  local label=$1 started ended user system kib
  shift
  started=$EPOCHREALTIME
  /usr/bin/time -f '%U %S %M' -o "$work/time" "$@" >/dev/null
  ended=$EPOCHREALTIME
  read -r user system kib < <(read_time "$work/time")
  record "$label" "$(awk -v a="$started" -v b="$ended" 'BEGIN { print b - a }')" \
    "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" "$kib"
}

# openssl | zlib-flate: both run at once, so their peaks add up.
time_pipeline() {  # LABEL ENCRYPTED OUTPUT
  local started ended u1 s1 k1 u2 s2 k2
  started=$EPOCHREALTIME
  /usr/bin/time -f '%U %S %M' -o "$work/time.1" openssl enc -d -aes-256-cbc -K "$cbc_key" -iv "$cbc_iv" -in "$2" |
    /usr/bin/time -f '%U %S %M' -o "$work/time.2" zlib-flate -uncompress >"$3"
  ended=$EPOCHREALTIME
  read -r u1 s1 k1 < <(read_time "$work/time.1")
  read -r u2 s2 k2 < <(read_time "$work/time.2")
  record "$1" "$(awk -v a="$started" -v b="$ended" 'BEGIN { print b - a }')" \
    "$(awk -v a="$u1" -v b="$s1" -v c="$u2" -v d="$s2" 'BEGIN { print a + b + c + d }')" $((k1 + k2))
}

# What a run wrote must be the payload, byte for byte.
check_output() {  # WHAT-WAS-WRITTEN THE-PAYLOAD'S-COPY LABEL
  if ! diff -rq "$1" "$2" >/dev/null; then
    echo "bench: $3 wrote something else than the payload ($1)" >&2
    exit 1
  fi
}

# The median of "a b c ...".
median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
