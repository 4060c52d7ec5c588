# Sourced by bench/run: the payload, as one file and as a tree, and the same
# payload packed by each program measured.

password=Bench-2026
# openssl enc takes key and IV as given: no key derivation in the timed run.
cbc_key=603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4
cbc_iv=000102030405060708090a0b0c0d0e0f

# Made again only when the generator or the size changes.
make_payload() {
  local stamp
  stamp="$payload_mib-$(sha1sum "$bench/make_payload.cpp" | cut -c1-12)"
  [ -e "$payload/made-$stamp" ] && return 0
  echo "== payload: $payload_mib MiB as one file and as a tree of $tree_files files"
  rm -rf "$payload" "$packed"
  mkdir -p "$payload" "$packed"
  "$work/bench_payload" "$payload_mib" "$payload/payload.bin" "$payload/tree" "$tree_files"
  touch "$payload/made-$stamp"
}

# The tree as each Wine runs it: dad's package with the stub of that
# architecture (the win64 one is also what dad extract reads), plain and
# hardened, and NSIS's installer; and a package of one small file, plain and
# hardened, whose run is mostly the key's derivation. Wine names a program's
# Unix process after it: the names differ, so that the watcher finds the one
# measured.
stub_tree() { echo "$packed/bench-stub${2:+-$2}-tree-$1.exe"; }    # ARCH [hardened]
stub_small() { echo "$packed/bench-stub${2:+-$2}-small-$1.exe"; }  # ARCH [hardened]
nsis_tree() { echo "$packed/bench-nsis-tree-$1.exe"; }             # ARCH
# The fixed cost's peer: an installer that writes nothing.
nsis_empty() { echo "$packed/bench-nsis-empty-$1.exe"; }            # ARCH
declare -A nsis_target=([win64]=amd64-unicode [win32]=x86-unicode)

# The peers' archives depend on the payload alone; dad's on the commit too.
pack_inputs() {
  local arch
  echo "== packing"
  cd "$payload"
  mkdir -p small
  echo "one small file" >small/small.txt
  "$work/native/dad" pack -q --stub "$work/win64/ombrix.exe" -p "$password" -o "$packed/single.exe" payload.bin
  "$work/native/dad" pack -q --hardened --stub "$work/win64/ombrix.exe" -p "$password" \
    -o "$packed/single-hardened.exe" payload.bin
  for arch in "${wine_archs[@]}"; do
    "$work/native/dad" pack -q --stub "$work/$arch/ombrix.exe" -p "$password" -o "$(stub_tree "$arch")" tree
    "$work/native/dad" pack -q --hardened --stub "$work/$arch/ombrix.exe" -p "$password" \
      -o "$(stub_tree "$arch" hardened)" tree
    "$work/native/dad" pack -q --stub "$work/$arch/ombrix.exe" -p "$password" -o "$(stub_small "$arch")" small
    "$work/native/dad" pack -q --hardened --stub "$work/$arch/ombrix.exe" -p "$password" \
      -o "$(stub_small "$arch" hardened)" small
  done
  [ -e "$packed/peers-made" ] && [ -e "$packed/single.zz" ] || pack_peers
  pack_big
  for arch in "${wine_archs[@]}"; do
    [ -e "$packed/nsis-$arch-made" ] || pack_installer "$arch"
    [ -e "$(nsis_empty "$arch")" ] ||
      quietly "$work/nsis-$arch.log" makensis -V2 -DOUT="$(nsis_empty "$arch")" -DTARGET="${nsis_target[$arch]}" \
        "$bench/empty-installer.nsi"
  done
  cd - >/dev/null
}

pack_peers() {
  rm -f "$packed"/*.7z "$packed/single.zz.aes"
  quietly "$work/7z.log" 7zz a -t7z -m0=Deflate -mhe=on -p"$password" "$packed/single.7z" payload.bin
  quietly "$work/7z.log" 7zz a -t7z -m0=Deflate -mhe=on -p"$password" "$packed/tree.7z" tree
  zlib-flate -compress=6 <payload.bin | openssl enc -aes-256-cbc -K "$cbc_key" -iv "$cbc_iv" -out "$packed/single.zz.aes"
  # The same level-6 stream, as dad's writer makes it too, for zlib alone.
  zlib-flate -compress=6 <payload.bin >"$packed/single.zz"
  touch "$packed/peers-made"
}

# One script, built with the zlib stub of ARCH's Windows.
pack_installer() {  # ARCH
  rm -f "$(nsis_tree "$1")"
  quietly "$work/nsis-$1.log" makensis -V2 -DTREE="$payload/tree" -DOUT="$(nsis_tree "$1")" \
    -DTARGET="${nsis_target[$1]}" "$bench/tree-installer.nsi"
  touch "$packed/nsis-$1-made"
}

# The large entry: the payload four times over in one file (BENCH_BIG_MIB,
# 1024 by default), packed by the dad measured. Its extraction shows the
# memory a body takes, which must not grow with the body.
big_mib=${BENCH_BIG_MIB:-1024}
big_bytes=$((big_mib << 20))
pack_big() {
  local have
  have=$(stat -c %s "$payload/big.bin" 2>/dev/null || echo 0)
  if [ "$have" != "$big_bytes" ]; then
    echo "== the large entry: $big_mib MiB"
    rm -f "$payload/big.bin"
    while [ "$(stat -c %s "$payload/big.bin" 2>/dev/null || echo 0)" -lt "$big_bytes" ]; do
      cat "$payload/payload.bin" >>"$payload/big.bin"
    done
    truncate -s "$big_bytes" "$payload/big.bin"
  fi
  "$work/native/dad" pack -q --stub "$work/win64/ombrix.exe" -p "$password" -o "$packed/big.exe" big.bin
}
