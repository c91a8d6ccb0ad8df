#!/usr/bin/env bash
# Makes the short MP3 tones the audio tests play, so no binary sound file is kept in the tree.
# Each tone is a square wave written as a 16-bit mono 44.1 kHz WAV file with printf (no tool
# beyond bash is needed for that), then encoded with lame.
# Usage: make_sound_fixtures.sh OUTPUT_FOLDER   (the files land in OUTPUT_FOLDER/sound/)
set -euo pipefail

out=${1:?usage: make_sound_fixtures.sh OUTPUT_FOLDER}
command -v lame >/dev/null || { echo "make_sound_fixtures: lame is missing (scripts/setup.sh installs it)" >&2; exit 1; }
mkdir -p "$out/sound"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Little-endian integers as raw bytes.
le16() { printf "$(printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }

# tone NAME TENTHS_OF_A_SECOND HALF_PERIOD_IN_SAMPLES
tone() {
  local name=$1 tenths=$2 half=$3
  local bytes=$(( 44100 * tenths / 10 * 2 )) i
  # One period: half high, half low. The sample values (0x3030, 0xcfd0) hold no zero or
  # newline byte, which keeps every step plain text for the shell.
  for ((i = 0; i < half; i++)); do printf '\x30\x30'; done > "$work/pcm"
  for ((i = 0; i < half; i++)); do printf '\xd0\xcf'; done >> "$work/pcm"
  while [ "$(wc -c < "$work/pcm")" -lt "$bytes" ]; do
    cat "$work/pcm" "$work/pcm" > "$work/twice" && mv "$work/twice" "$work/pcm"
  done
  {
    printf 'RIFF'; le32 $((36 + bytes)); printf 'WAVEfmt '
    le32 16; le16 1; le16 1; le32 44100; le32 88200; le16 2; le16 16   # PCM, mono, 16-bit
    printf 'data'; le32 "$bytes"
    head -c "$bytes" "$work/pcm"
  } > "$work/$name.wav"
  lame --quiet -b 64 "$work/$name.wav" "$work/$name.mp3"
  mv "$work/$name.mp3" "$out/sound/$name.mp3"
}

tone effect_short 5 50    # 0.5 s at 441 Hz
tone effect_long 10 40    # 1.0 s at 551 Hz
tone music_a 20 60        # 2.0 s at 367 Hz
tone music_b 30 70        # 3.0 s at 315 Hz
# A file with the right name and no MP3 in it.
printf 'this is not an mp3 file\n' > "$out/sound/broken.mp3"
