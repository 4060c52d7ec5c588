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

# The peers' archives depend on the payload alone; dad's on the commit too.
pack_inputs() {
  echo "== packing"
  cd "$payload"
  "$work/native/dad" pack -q --stub "$work/win64/ombrix.exe" -p "$password" -o "$packed/single.exe" payload.bin
  "$work/native/dad" pack -q --stub "$work/win64/ombrix.exe" -p "$password" -o "$packed/bench-stub-tree.exe" tree
  [ -e "$packed/peers-made" ] || pack_peers
  cd - >/dev/null
}

pack_peers() {
  rm -f "$packed"/*.7z "$packed/single.zz.aes" "$packed/bench-nsis-tree.exe"
  quietly "$work/7z.log" 7zz a -t7z -m0=Deflate -mhe=on -p"$password" "$packed/single.7z" payload.bin
  quietly "$work/7z.log" 7zz a -t7z -m0=Deflate -mhe=on -p"$password" "$packed/tree.7z" tree
  zlib-flate -compress=6 <payload.bin | openssl enc -aes-256-cbc -K "$cbc_key" -iv "$cbc_iv" -out "$packed/single.zz.aes"
  quietly "$work/nsis.log" makensis -V2 -DTREE="$payload/tree" -DOUT="$packed/bench-nsis-tree.exe" \
    "$bench/tree-installer.nsi"
  touch "$packed/peers-made"
}
