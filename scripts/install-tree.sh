#!/usr/bin/env bash
# `make install` and `make uninstall`: copies a staged installation (cmake --install into an
# empty folder) into DESTDIR/PREFIX and records every file and every folder it created in
# PREFIX/share/portavid/installed, which is also the mark by which the programs know that they are
# installed. Uninstalling removes exactly what that list names: the files, then the folders it
# created when they are empty, never anything else.
#
#   install-tree.sh install STAGE ROOT strip|debug PREFIX
#   install-tree.sh uninstall ROOT
# ROOT is DESTDIR followed by PREFIX. "strip" strips the programs; "debug" keeps their debug
# symbols in ROOT/lib/debug/PREFIX/... (found by gdb through a debug link when PREFIX is /usr).
set -euo pipefail

marker=share/portavid/installed

install_tree() {
  local stage=$1 root=$2 mode=$3 prefix=$4
  [ -d "$stage" ] || { echo "install-tree: no staged installation in $stage" >&2; exit 1; }
  if [ -e "$root/$marker" ]; then
    # A previous installation: its files go first, so that nothing it had is left unlisted.
    uninstall_tree "$root"
  fi

  # The programs and the module, stripped (their symbols kept aside on request).
  local elf
  while IFS= read -r -d '' elf; do
    [ "$(head -c 4 "$elf" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    if [ "$mode" = debug ]; then
      local rel=${elf#"$stage"/}
      local debug=$stage/lib/debug$prefix/$rel.debug
      mkdir -p "$(dirname "$debug")"
      objcopy --only-keep-debug "$elf" "$debug"
      chmod 644 "$debug"
      strip --strip-debug --strip-unneeded "$elf"
      objcopy --add-gnu-debuglink="$debug" "$elf"
    else
      strip --strip-unneeded "$elf"
    fi
  done < <(find "$stage/bin" "$stage/lib/portavid" -type f -print0)

  mkdir -p "$root"
  local list
  list=$(mktemp)
  trap 'rm -f "$list"' RETURN
  local d f
  while IFS= read -r -d '' d; do
    d=${d#./}
    if [ ! -d "$root/$d" ]; then
      mkdir -p "$root/$d"
      echo "d $d" >>"$list"
    fi
  done < <(cd "$stage" && find . -mindepth 1 -type d -print0 | sort -z)
  while IFS= read -r -d '' f; do
    f=${f#./}
    echo "Installing: $root/$f"
    cp -P --preserve=mode "$stage/$f" "$root/$f"
    echo "f $f" >>"$list"
  done < <(cd "$stage" && find . -mindepth 1 ! -type d -print0 | sort -z)
  echo "f $marker" >>"$list"
  { echo "# Installed by make install; make uninstall removes what this list names."
    cat "$list"; } >"$root/$marker"
  chmod 644 "$root/$marker"
}

uninstall_tree() {
  local root=$1
  [ -f "$root/$marker" ] || { echo "install-tree: nothing installed in $root (no $marker)" >&2; exit 1; }
  local kind path folders=()
  while read -r kind path; do
    case "$kind" in '#'* | '') continue ;; esac
    # Only names inside the installation, as written by install_tree.
    case "/$path/" in */../* | */./* | //*) echo "install-tree: skipping $path" >&2; continue ;; esac
    if [ "$kind" = f ] && [ "$path" != "$marker" ]; then
      rm -f "$root/$path" && echo "Removing: $root/$path"
    elif [ "$kind" = d ]; then
      folders+=("$path")
    fi
  done <"$root/$marker"
  rm -f "$root/$marker"
  # The folders it made, deepest first, when nothing else was put there since.
  local i
  for ((i = ${#folders[@]} - 1; i >= 0; i--)); do
    rmdir "$root/${folders[i]}" 2>/dev/null || true
  done
}

case "${1-}" in
  install) install_tree "$2" "$3" "$4" "$5" ;;
  uninstall) uninstall_tree "$2" ;;
  *) echo "usage: $0 install STAGE ROOT strip|debug PREFIX | uninstall ROOT" >&2; exit 2 ;;
esac
