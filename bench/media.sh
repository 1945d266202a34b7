#!/usr/bin/env bash
# Times the media engine beside the vips and ffmpeg command-line tools doing
# the same work with the same settings, in the same run, and measures peak
# memory. Makes its own inputs: a 6000x4000 photo (JPEG, and the same picture
# as PNG) and a one-minute 1080p clip (MPEG-4 video with AAC sound, so that
# Convert has to encode the picture and may pass the sound through).
#
# Goals: photos within 1.2x of vips, video within 1.1x of ffmpeg, and a photo
# job's peak memory under 3x the decoded picture (6000 x 4000 x 3 bytes).
# Needs a build (scripts/build.sh); the machine should be otherwise idle.
#
# PHOTO_RUNS and VIDEO_RUNS set the rounds (0 leaves those out), CLIP_SECONDS
# the clip's length; with LOAD_BELOW set, each round waits (up to ten minutes)
# for the one-minute load average to drop below it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${QUAVELIN_BUILD_DIR:-$root/build}"
driver="$build/bench/bench-media-driver"
photo_runs="${PHOTO_RUNS:-10}"
video_runs="${VIDEO_RUNS:-3}"
clip_seconds="${CLIP_SECONDS:-60}"
for tool in vips ffmpeg hyperfine /usr/bin/time "$driver"; do
  command -v "$tool" >/dev/null || { echo "media.sh: $tool is missing (scripts/install-deps.sh, scripts/build.sh)" >&2; exit 1; }
done

work=$(mktemp -d /var/tmp/quavelin-media-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
# The engine files its results beside the input and in Downloads at worst; keep both in here.
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_DOWNLOAD_DIR
mkdir -p "$HOME" "$work/in" "$work/ours" "$work/ref"
in="$work/in"

echo "## Inputs"
uptime
if [ "$photo_runs" -gt 0 ]; then
  # Colour clouds at two scales with film grain: about as hard to compress as a photo.
  vips perlin "$in/r.v" 6000 4000 --cell-size 400 --uchar --seed 1
  vips perlin "$in/g.v" 6000 4000 --cell-size 250 --uchar --seed 2
  vips perlin "$in/b.v" 6000 4000 --cell-size 600 --uchar --seed 3
  vips bandjoin "$in/r.v $in/g.v $in/b.v" "$in/rgb.v"
  vips gaussnoise "$in/grain.v" 6000 4000 --mean 0 --sigma 9
  vips add "$in/rgb.v" "$in/grain.v" "$in/sum.v"
  vips cast "$in/sum.v" "$in/photo8.v" uchar
  vips copy "$in/photo8.v" "$in/srgb.v" --interpretation srgb
  vips jpegsave "$in/srgb.v" "$in/photo.jpg" --Q 92
  vips pngsave "$in/srgb.v" "$in/photo.png"
  rm -f "$in"/*.v
fi
if [ "$video_runs" -gt 0 ]; then
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=$clip_seconds" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$clip_seconds" \
    -vf "noise=alls=3:allf=t" -c:v mpeg4 -q:v 4 -c:a aac -b:a 160k -ac 2 "$in/clip.mkv"
fi
ls -l "$in"
# The commands below are word lists holding brackets that are no patterns.
set -f

clean="find $work/ours $work/ref -mindepth 1 -delete"
# The engine runs libvips with at most 4 workers (more only hold more strips
# in memory); the reference gets the same.
vips="env VIPS_CONCURRENCY=4 vips"
results="$work/results.csv"
echo "task,ours,±,reference,±,ratio,goal" >"$results"
: >"$work/cpu.csv"

# compare TASK GOAL ROUNDS WARMUP OURS REFERENCE: hyperfine on both, one run
# of each a round, so that a change in the machine's load falls on both
# sides alike (and each side goes first in every other round); then the means, their spread, and the ratios of the wall-clock
# and of the processor times.
wait_quiet() {
  [ -n "${LOAD_BELOW:-}" ] || return 0
  local i
  for i in $(seq 120); do
    awk -v max="$LOAD_BELOW" '{ exit !($1 < max) }' /proc/loadavg && return 0
    [ "$i" -eq 1 ] && echo "  waiting for a load average below $LOAD_BELOW ($(cut -d' ' -f1 /proc/loadavg) now)"
    sleep 5
  done
}

compare() {
  local task=$1 goal=$2 rounds=$3 warmup=$4 ours=$5 ref=$6 round w
  [ "$rounds" -gt 0 ] || return 0
  echo
  echo "## $task: $rounds rounds of one run each"
  : >"$work/$task.csv"
  for round in $(seq "$rounds"); do
    wait_quiet
    w=0
    [ "$round" -eq 1 ] && w=$warmup
    # Who goes first changes every round.
    if [ $((round % 2)) -eq 1 ]; then
      hyperfine --shell=none --style none --runs 1 --warmup "$w" --prepare "$clean" \
        --export-csv "$work/round.csv" -n ours "$ours" -n reference "$ref"
    else
      hyperfine --shell=none --style none --runs 1 --warmup "$w" --prepare "$clean" \
        --export-csv "$work/round.csv" -n reference "$ref" -n ours "$ours"
    fi
    tail -n +2 "$work/round.csv" >>"$work/$task.csv"
    awk -F, -v r="$round" '{ t[$1] = $2 } END { printf "  round %d: ours %.3f s, reference %.3f s\n", r, t["ours"], t["reference"] }' "$work/round.csv"
  done
  awk -F, -v task="$task" -v goal="$goal" '
    { n[$1]++; s[$1] += $2; q[$1] += $2 * $2; cpu[$1] += $5 + $6 }
    END {
      for (k in n) { m[k] = s[k] / n[k]; v = q[k] / n[k] - m[k] * m[k]; sd[k] = v > 0 ? sqrt(v) : 0 }
      printf "%s,%.3f,%.3f,%.3f,%.3f,%.3f,%s\n", task, m["ours"], sd["ours"], m["reference"], sd["reference"],
        m["ours"] / m["reference"], goal
      printf "%s,%.3f\n", task, cpu["ours"] / cpu["reference"] > "/dev/stderr"
    }' "$work/$task.csv" >>"$results" 2>>"$work/cpu.csv"
}

# Process start alone, with the picture module loaded: the application pays
# that once, at its first photo job, not at every job.
echo
echo "## Process start"
hyperfine --shell=none --runs 20 --warmup 3 --export-csv "$work/start.csv" -n ours "$driver idle" -n reference "vips --version"
start_ours=$(awk -F, '$1 == "ours" { print $2 }' "$work/start.csv")
start_ref=$(awk -F, '$1 == "reference" { print $2 }' "$work/start.csv")

# The settings each side is given are the engine's own for that operation.
# Reduce Size (balanced) on a photo: fit in 4096 x 4096 without enlarging, sRGB,
# JPEG quality 72 with optimised Huffman tables, no metadata.
compare photo-reduce 1.2 "$photo_runs" 1 \
  "$driver reduce $in/photo.jpg $work/ours" \
  "$vips thumbnail $in/photo.jpg $work/ref/photo-smaller.jpg[Q=72,strip,optimize_coding] 4096 --height 4096 --size down"
# Convert to JPEG: upright, quality 90 (so no colour subsampling), no metadata;
# Huffman tables are not optimised at this size (that would hold every
# coefficient of the picture in memory).
compare photo-jpeg 1.2 "$photo_runs" 1 \
  "$driver jpeg $in/photo.png $work/ours" \
  "$vips autorot $in/photo.png $work/ref/photo.jpg[Q=90,strip]"
# Convert to PNG: upright, libvips's default compression (6), no metadata.
compare photo-png 1.2 "$photo_runs" 1 \
  "$driver png $in/photo.jpg $work/ours" \
  "$vips autorot $in/photo.jpg $work/ref/photo.png[strip]"
# Convert a video: H.264 at CRF 18, preset medium, 4:2:0, the encoder's own
# thread count; AAC sound passed through; index first.
compare video-convert 1.1 "$video_runs" 0 \
  "$driver convert $in/clip.mkv $work/ours" \
  "ffmpeg -nostdin -hide_banner -loglevel error -y -i $in/clip.mkv -map 0:v:0 -map 0:a:0 -c:v libx264 -crf 18 -preset medium -pix_fmt yuv420p -c:a copy -movflags +faststart $work/ref/clip.mp4"
# Reduce Size (balanced) on a video: HEVC (hvc1) at CRF 26, preset fast, fitted
# in 1920 x 1080 (so kept at its size), AAC sound passed through, index first.
compare video-reduce 1.1 "$video_runs" 0 \
  "$driver reduce $in/clip.mkv $work/ours" \
  "ffmpeg -nostdin -hide_banner -loglevel error -y -i $in/clip.mkv -map 0:v:0 -map 0:a:0 -c:v libx265 -crf 26 -preset fast -x265-params log-level=error -tag:v hvc1 -pix_fmt yuv420p -c:a copy -movflags +faststart $work/ref/clip-smaller.mp4"

# peak NAME COMMAND...: the maximum resident set size in MB, one run.
peaks="$work/peaks.csv"
echo "job,ours_mb,reference_mb" >"$peaks"
peak() {
  local out=$1
  shift
  $clean
  /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null
  awk '{ printf "%.1f", $1 / 1024 }' "$work/rss" >"$out"
}
echo
echo "## Peak memory"
# The driver with the picture module loaded and nothing done: what a photo job starts from.
peak "$work/idle" "$driver" idle
echo "idle,$(cat "$work/idle")," >>"$peaks"
measure() {
  local job=$1 ours=$2 ref=$3
  # shellcheck disable=SC2086 # word lists on purpose
  peak "$work/a" $ours
  # shellcheck disable=SC2086
  peak "$work/b" $ref
  echo "$job,$(cat "$work/a"),$(cat "$work/b")" >>"$peaks"
}
if [ "$photo_runs" -gt 0 ]; then
  measure photo-reduce "$driver reduce $in/photo.jpg $work/ours" \
    "$vips thumbnail $in/photo.jpg $work/ref/photo-smaller.jpg[Q=72,strip,optimize_coding] 4096 --height 4096 --size down"
  measure photo-jpeg "$driver jpeg $in/photo.png $work/ours" \
    "$vips autorot $in/photo.png $work/ref/photo.jpg[Q=90,strip]"
  measure photo-png "$driver png $in/photo.jpg $work/ours" "$vips autorot $in/photo.jpg $work/ref/photo.png[strip]"
fi
if [ "$video_runs" -gt 0 ]; then
  measure video-convert "$driver convert $in/clip.mkv $work/ours" \
    "ffmpeg -nostdin -loglevel error -y -i $in/clip.mkv -map 0:v:0 -map 0:a:0 -c:v libx264 -crf 18 -preset medium -pix_fmt yuv420p -c:a copy -movflags +faststart $work/ref/clip.mp4"
fi

decoded_mb=$(awk 'BEGIN { printf "%.1f", 6000 * 4000 * 3 / 1048576 }')
echo
echo "## Summary"
uptime
echo "Time (mean seconds and spread; ratio = ours / reference)"
column -s, -t "$results"
awk -F, 'NR > 1 { printf "%-14s %s\n", $1, ($6 <= $7 ? "within goal" : "MISSED goal of " $7 "x") }' "$results"
echo
echo "Processor time (user + system), ours / reference:"
column -s, -t "$work/cpu.csv"
echo
printf "Process start: ours %.3f s, vips %.3f s. Photo ratios without it:\n" "$start_ours" "$start_ref"
awk -F, -v so="$start_ours" -v sr="$start_ref" 'NR > 1 && $1 ~ /^photo/ { printf "%-14s %.3f\n", $1, ($2 - so) / ($4 - sr) }' "$results"
echo
echo "Peak resident memory (MB); a photo job's goal is under 3 x $decoded_mb MB = $(awk -v d="$decoded_mb" 'BEGIN { printf "%.1f", 3 * d }') MB"
column -s, -t "$peaks"
awk -F, -v d="$decoded_mb" 'NR > 1 && $1 ~ /^photo/ { printf "%-14s %s (%.1f MB above the idle driver)\n", $1, ($2 < 3 * d ? "within goal" : "MISSED goal"), $2 - idle }
  $1 == "idle" { idle = $2 }' "$peaks"
