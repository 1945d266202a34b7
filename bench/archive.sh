#!/usr/bin/env bash
# Makes and unpacks a generated tree of mixed files (50,000 files, 200 MB) as
# ZIP and tar.zst with the archive engine (quavelin-archive-bench), beside
# bsdtar, tar with zstd -T0, and 7zz doing the same work in the same run;
# runs three jobs on the archive center at once beside one; and measures the
# peak memory of single jobs, on this tree and on one with four times as
# many files. Needs a build (scripts/build.sh). Run it while the machine is
# quiet: the load is printed first.
#
#   RUNS=5 FILES=50000 MEGABYTES=200 bench/archive.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${QUAVELIN_BUILD_DIR:-$root/build}"
driver="$build/bench/quavelin-archive-bench"
runs="${RUNS:-5}"
files="${FILES:-50000}"
megabytes="${MEGABYTES:-200}"

for tool in hyperfine bsdtar tar zstd 7zz /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/install-deps.sh)" >&2; exit 1; }
done
[ -x "$driver" ] || { echo "missing: $driver (build first)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quavelin-archive-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" DBUS_SESSION_BUS_ADDRESS=disabled:
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
mkdir -p "$HOME" "$work/src" "$work/out"
src="$work/src"
out="$work/out"

echo "## Machine"
echo "$(nproc) cores; $(uptime)"
echo
echo "## Tree"
"$driver" tree "$src/tree" --files "$files" --megabytes "$megabytes"

# Reference archives to unpack, made once.
mkdir -p "$work/ref"
"$driver" make --format zip --into "$work/ref" --name tree "$src/tree" >/dev/null
"$driver" make --format tar.zst --into "$work/ref" --name tree "$src/tree" >/dev/null
ls -l "$work/ref"

fresh="rm -rf $out && mkdir -p $out"
# One benchmark: a title, then name and command pairs; the first is ours.
bench() {
  local title=$1; shift
  local args=()
  while [ $# -gt 0 ]; do args+=(-n "$1" "$2"); shift 2; done
  echo
  echo "## $title"
  hyperfine --style basic --warmup 1 --runs "$runs" --prepare "$fresh" \
    --export-csv "$work/result.csv" --export-markdown "$work/result.md" "${args[@]}" >/dev/null
  cat "$work/result.md"
  # Our mean over each other tool's mean.
  awk -F, 'NR == 2 { ours = $2; name = $1 } NR > 2 { printf "%s / %s: %.3f\n", name, $1, ours / $2 }' "$work/result.csv"
}

bench "Making a ZIP (normal level)" \
  quavelin "$driver make --format zip --into $out --name tree $src/tree" \
  bsdtar "bsdtar -C $src --format zip -cf $out/tree.zip tree" \
  7zz "7zz a -tzip -bd -bso0 $out/tree.zip $src/tree"

bench "Making a ZIP, tested after making (the application's default)" \
  quavelin "$driver make --format zip --verify --into $out --name tree $src/tree" \
  bsdtar "bsdtar -C $src --format zip -cf $out/tree.zip tree"

bench "Making a tar.zst (level 3)" \
  quavelin "$driver make --format tar.zst --into $out --name tree $src/tree" \
  "tar | zstd -T0" "tar -C $src -cf - tree | zstd -T0 -q -o $out/tree.tar.zst" \
  "tar then zstd -T0" "tar -C $src -cf $out/tree.tar tree && zstd -T0 -q --rm $out/tree.tar" \
  "bsdtar --zstd" "bsdtar -C $src --zstd -cf $out/tree.tar.zst tree"

bench "Unpacking the ZIP" \
  quavelin "$driver extract $work/ref/tree.zip --into $out" \
  bsdtar "bsdtar -C $out -xf $work/ref/tree.zip" \
  7zz "7zz x -bd -bso0 -o$out $work/ref/tree.zip"

bench "Unpacking the tar.zst" \
  quavelin "$driver extract $work/ref/tree.tar.zst --into $out" \
  bsdtar "bsdtar -C $out -xf $work/ref/tree.tar.zst" \
  "zstd -d | tar" "zstd -dc $work/ref/tree.tar.zst | tar -C $out -xf -" \
  7zz "7zz x -so -bd $work/ref/tree.tar.zst | 7zz x -si -ttar -bd -bso0 -o$out"

bench "Three ZIP jobs on the archive center at once, beside one" \
  "three jobs" "$driver center --jobs 3 --format zip --into $out --name tree $src/tree" \
  "one job" "$driver center --jobs 1 --format zip --into $out --name tree $src/tree"

bench "Three tar.zst jobs on the archive center at once, beside one" \
  "three jobs" "$driver center --jobs 3 --format tar.zst --into $out --name tree $src/tree" \
  "one job" "$driver center --jobs 1 --format tar.zst --into $out --name tree $src/tree"

peak() { # label, command...
  local label=$1; shift
  eval "$fresh"
  /usr/bin/time -v "$@" >/dev/null 2>"$work/time.txt"
  printf '%-44s %8.1f MB\n' "$label" "$(awk -F: '/Maximum resident set size/ { print $2 / 1024 }' "$work/time.txt")"
}
memory() { # tree, archives folder
  peak "make ZIP" "$driver" make --format zip --into "$out" --name tree "$1"
  peak "make ZIP, tested" "$driver" make --format zip --verify --into "$out" --name tree "$1"
  peak "make tar.zst" "$driver" make --format tar.zst --into "$out" --name tree "$1"
  peak "unpack ZIP" "$driver" extract "$2/tree.zip" --into "$out"
  peak "unpack tar.zst" "$driver" extract "$2/tree.tar.zst" --into "$out"
  peak "three ZIP jobs on the center (one process)" "$driver" center --jobs 3 --format zip --into "$out" --name tree "$1"
}

echo
echo "## Peak memory (maximum resident set size, /usr/bin/time -v)"
echo "### $files files, $megabytes MB"
memory "$src/tree" "$work/ref"
peak "reference: the driver on one small file" "$driver" make --format zip --into "$out" --name small "$root/README.md"

echo "### Four times as many files"
rm -rf "$src/tree" "$work/ref"/*
"$driver" tree "$src/tree" --files "$((files * 4))" --megabytes "$megabytes" --seed 2
"$driver" make --format zip --into "$work/ref" --name tree "$src/tree" >/dev/null
"$driver" make --format tar.zst --into "$work/ref" --name tree "$src/tree" >/dev/null
memory "$src/tree" "$work/ref"
