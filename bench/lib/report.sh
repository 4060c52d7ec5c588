# Sourced by bench/run: the table of figures.

# MB/s of SECONDS for the payload, or for BYTES.
mb_per_s() { awk -v b="${3:-$payload_bytes}" -v s="$1" 'BEGIN { printf "%.1f", b / 1e6 / s }'; }  # SECONDS _ [BYTES]

# Runs left out (BENCH_WINE_ONLY) print no row.
measured_label() { [ -n "${wall[$1]:-}" ]; }  # LABEL

row() {  # TEXT LABEL [BYTES]
  measured_label "$2" || return 0
  local times=${wall[$2]} best
  best=$(tr ' ' '\n' <<<"$times" | grep . | sort -g | head -n 1)
  printf '  %-40s %9s %9s %8.2f %9.1f\n' "$1" "$(mb_per_s "$(median "$times")" "" "${3:-}")" \
    "$(mb_per_s "$best" "" "${3:-}")" "$(median "${cpu[$2]}")" "$(awk -v k="${peak[$2]}" 'BEGIN { print k / 1024 }')"
}

# The median wall seconds of a hardened run beside the plain one, and what
# the hardened form adds: on a package of one small file, the key's derivation.
derivation_row() {  # TEXT HARDENED-LABEL PLAIN-LABEL
  measured_label "$2" && measured_label "$3" || return 0
  local hardened plain
  hardened=$(median "${wall[$2]}")
  plain=$(median "${wall[$3]}")
  printf '  %-40s %9.3f %9.3f %9.3f %9.1f\n' "$1" "$hardened" "$plain" \
    "$(awk -v h="$hardened" -v p="$plain" 'BEGIN { print h - p }')" "$(awk -v k="${peak[$2]}" 'BEGIN { print k / 1024 }')"
}

# Seconds in place of MB/s, for a run whose work is its start and end.
seconds_row() {  # TEXT LABEL
  measured_label "$2" || return 0
  printf '  %-40s %9.3f %9.3f %8.2f %9.1f\n' "$1" "$(median "${wall[$2]}")" \
    "$(tr ' ' '\n' <<<"${wall[$2]}" | grep . | sort -g | head -n 1)" "$(median "${cpu[$2]}")" \
    "$(awk -v k="${peak[$2]:-0}" 'BEGIN { print k / 1024 }')"
}

# The highest peak of a run against its goal in MiB.
peak_row() {  # TEXT LABEL GOAL-MIB
  measured_label "$2" || return 0
  printf '  %-44s %7.1f MiB   goal: at most %s MiB (%s)\n' "$1" "$(awk -v k="${peak[$2]}" 'BEGIN { print k / 1024 }')" "$3" \
    "$(awk -v k="${peak[$2]}" -v g="$3" 'BEGIN { print (k / 1024 <= g) ? "met" : "missed by " sprintf("%.1f", k / 1024 - g) " MiB" }')"
}

ratio() {  # TEXT OURS PEER GOAL
  measured_label "$2" && measured_label "$3" || return 0
  printf '  %-44s %6.2fx %6.2fx   %s\n' "$1" \
    "$(awk -v a="$(median "${wall[$3]}")" -v b="$(median "${wall[$2]}")" 'BEGIN { print a / b }')" \
    "$(awk -v a="$(median "${cpu[$3]}")" -v b="$(median "${cpu[$2]}")" 'BEGIN { print a / b }')" "$4"
}

# 91136 -> 91,136
with_commas() { sed ':a; s/\B[0-9]\{3\}\>/,&/; ta' <<<"$1"; }

size_row() {  # TEXT BYTES
  printf '  %-44s %13s bytes\n' "$1" "$(with_commas "$2")"
}

file_size_row() {  # TEXT FILE
  if [ -e "$2" ]; then size_row "$1" "$(stat -c %s "$2")"; fi
}

print_table() {
  local stubs=/usr/share/nsis/Stubs arch
  echo
  echo "== Ombrix end-to-end benchmark"
  echo "measured:  $measured"
  echo "machine:   $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores," \
    "load average before the runs: $load_before"
  echo "payload:   $payload_mib MiB ($payload_bytes bytes): one file, and a tree of $tree_files files;" \
    "$rounds rounds, programs taking turns"
  echo
  printf '  %-40s %9s %9s %8s %9s\n' "" "MB/s" "best MB/s" "CPU s" "peak MiB"
  measured_label "single dad" && echo "one file"
  row "dad extract" "single dad"
  row "dad extract, hardened package" "single dad hardened"
  row "7zz x" "single 7zz"
  row "openssl enc -d | zlib-flate -uncompress" "single pipe"
  row "zlib inflating the stream alone (memory)" "single zlib"
  measured_label "big dad" && echo "one file of $big_mib MiB"
  row "dad extract" "big dad" "$big_bytes"
  echo "tree"
  row "dad extract" "tree dad"
  row "dad extract, hardened package" "tree dad hardened"
  row "7zz x" "tree 7zz"
  for arch in "${wine_archs[@]}"; do
    row "ombrix.exe (${arch#win}-bit) under ${wine_name[$arch]}" "tree stub $arch"
    row "  the same, hardened package" "tree stub $arch hardened"
    row "NSIS zlib installer (${nsis_target[$arch]%-*}) under ${wine_name[$arch]}" "tree nsis $arch"
  done
  has_wine win32 || echo "  (no wine32 rows: this machine refuses 32-bit programs)"
  printf '%-42s %9s %9s\n' "fixed cost: one small file, seconds" "median" "best"
  for arch in "${wine_archs[@]}"; do
    seconds_row "ombrix.exe (${arch#win}-bit), start + OK to end" "small stub $arch"
    seconds_row "ombrix.exe (${arch#win}-bit), OK to end" "small stub $arch after ok"
    seconds_row "empty NSIS installer (${nsis_target[$arch]%-*})" "empty nsis $arch"
  done
  echo
  printf '  %-40s %9s %9s %9s %9s\n' "key derivation: one small file" "hardened" "plain" "added s" "peak MiB"
  derivation_row "dad extract" "small dad hardened" "small dad"
  for arch in "${wine_archs[@]}"; do
    derivation_row "ombrix.exe (${arch#win}-bit) under ${wine_name[$arch]}" "small stub $arch hardened" "small stub $arch"
  done
  echo
  printf '  %-44s %7s %7s   %s\n' "ratios, ours / peer's time (median)" "wall" "CPU" "goal (wall)"
  ratio "dad extract vs 7zz x, one file" "single dad" "single 7zz" "1.6x"
  ratio "dad extract vs 7zz x, tree" "tree dad" "tree 7zz" "2.0x"
  ratio "dad extract vs zlib inflating alone, one file" "single dad" "single zlib" "1.2x"
  ratio "dad extract vs openssl | zlib-flate" "single dad" "single pipe" "1.2x"
  for arch in "${wine_archs[@]}"; do
    ratio "ombrix.exe vs NSIS installer, ${wine_name[$arch]}, tree" "tree stub $arch" "tree nsis $arch" "1.5x"
    ratio "ombrix.exe one file vs empty NSIS, ${wine_name[$arch]}" "small stub $arch" "empty nsis $arch" "-"
  done
  echo
  echo "peak memory"
  peak_row "dad extract, one entry of $big_mib MiB" "big dad" 16
  peak_row "dad extract, tree" "tree dad" 64
  echo
  echo "sizes"
  file_size_row "ombrix.exe, 32-bit (MinSizeRel, stripped)" "$work/win32/ombrix.exe"
  size_row "NSIS 32-bit zlib stub (figure of the issue)" 91136
  file_size_row "Debian nsis stub zlib-x86-ansi" "$stubs/zlib-x86-ansi"
  file_size_row "Debian nsis stub zlib-x86-unicode" "$stubs/zlib-x86-unicode"
  file_size_row "Debian nsis stub zlib-amd64-unicode" "$stubs/zlib-amd64-unicode"
  file_size_row "ombrix.exe, 64-bit (Release)" "$work/win64/ombrix.exe"
  file_size_row "dad archive, one file (64-bit stub + level 6)" "$packed/single.exe"
  file_size_row "  the same, hardened" "$packed/single-hardened.exe"
  file_size_row "7z archive, one file (Deflate, -mx5)" "$packed/single.7z"
  file_size_row "openssl + zlib-flate, one file (level 6)" "$packed/single.zz.aes"
  for arch in "${wine_archs[@]}"; do
    file_size_row "dad archive, tree (${arch#win}-bit stub + level 6)" "$(stub_tree "$arch")"
  done
  file_size_row "7z archive, tree (Deflate, -mx5, solid)" "$packed/tree.7z"
  for arch in "${wine_archs[@]}"; do
    file_size_row "NSIS installer, tree (zlib, ${nsis_target[$arch]%-*})" "$(nsis_tree "$arch")"
  done
  echo
  cat <<'NOTE'
How measured: MB/s is payload bytes (10^6) over wall time from start to exit, the median and the
best of the rounds; every run's output is compared with the payload afterwards. dad extract runs
with its default workers (one per core, at least two). zlib alone inflates the level-6 stream of the
one file (zlib-flate's, as dad's writer makes it) from memory and throws the output away. Native programs:
CPU time and peak resident set from GNU time (the pipeline: both processes added). The Windows
programs run under wine64 and, where this machine runs 32-bit programs, under the 32-bit Wine
(wine32), each Wine in a prefix with a running server of its own, on one display; the wine suite's
driver built for that Wine starts them. The stub's time is from start to its window plus from the
OK click to its exit (the typing is left out); the installer's from start to exit. Their CPU time
and peak are the VmHWM and utime+stime of the one Unix process that runs the program, sampled
every 50 ms; wineserver's share is not counted. A hardened package is the same payload packed with
dad pack --hardened (Argon2id at its defaults, an HMAC on every entry); its runs include the key's
derivation. The key derivation rows run a package of one small file, hardened and plain, whose time
is mostly the program's start and, hardened, the derivation: "added s" is the median difference; the
stub's time there is its window's as above. The fixed cost: the stub on that package
of one small file, whose time from OK to its exit includes starting its completion action (the
file explorer), beside a silent NSIS installer that writes nothing.
NOTE
}
