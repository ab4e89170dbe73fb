#!/bin/sh
# Makes a folder of ordinary-looking music files for bench/tagread: MP3 with
# ID3v2.3 and ID3v2.4+v1, FLAC with Vorbis comments and a picture, M4A with
# items and a cover, each with three minutes of audio, copied COUNT times
# (default 200) into album-like sub-folders of FOLDER. With "link" as third
# argument the copies are hard links: a corpus of tens of thousands of files
# then costs the space of four (fine for warm-cache and hand-over timing, not
# for cold reads).
# Usage: bench/make_tagread_corpus.sh FOLDER [COUNT] [link]
# Needs ffmpeg, flac and Debian's python3-mutagen.
set -e
OUT=${1:?usage: make_tagread_corpus.sh FOLDER [COUNT]}
COUNT=${2:-200}
COPY=cp
[ "${3:-}" = link ] && COPY="ln -f"

PY=/usr/bin/python3
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
mkdir -p "$OUT"

ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=180" -ac 2 "$T/tone.wav"
ffmpeg -v error -y -i "$T/tone.wav" -codec:a libmp3lame -b:a 128k -write_xing 1 -id3v2_version 0 -write_id3v1 0 "$T/a.mp3"
cp "$T/a.mp3" "$T/b.mp3"
flac -s -f -o "$T/c.flac" "$T/tone.wav"
ffmpeg -v error -y -i "$T/tone.wav" -codec:a aac -b:a 128k "$T/d.m4a"
ffmpeg -v error -y -f lavfi -i "testsrc=s=500x500" -frames:v 1 -q:v 4 "$T/cover.jpg"

cd "$T"
$PY - <<'PYEOF'
from mutagen.id3 import ID3, TIT2, TPE1, TPE2, TALB, TRCK, TPOS, TDRC, TCON, COMM, APIC, TXXX, USLT, TCOM
from mutagen.flac import FLAC, Picture
from mutagen.mp4 import MP4, MP4Cover
cover = open("cover.jpg", "rb").read()
lyrics = "\n".join("Line %d of the words of this song" % i for i in range(40))

def frames(tag):
    tag.add(TIT2(encoding=1, text=["A Song With An Ordinary Title"]))
    tag.add(TPE1(encoding=1, text=["The Performing Artist"]))
    tag.add(TPE2(encoding=1, text=["The Album Artist"]))
    tag.add(TALB(encoding=1, text=["An Album Of Songs"]))
    tag.add(TCOM(encoding=1, text=["Somebody Who Wrote It"]))
    tag.add(TRCK(encoding=1, text=["3/12"]))
    tag.add(TPOS(encoding=1, text=["1/2"]))
    tag.add(TDRC(encoding=1, text=["2004"]))
    tag.add(TCON(encoding=1, text=["Rock"]))
    tag.add(COMM(encoding=1, lang="eng", desc="", text=["A comment about the song"]))
    tag.add(TXXX(encoding=1, desc="MOOD", text=["calm"]))
    tag.add(TXXX(encoding=1, desc="REPLAYGAIN_TRACK_GAIN", text=["-7.20 dB"]))
    tag.add(USLT(encoding=1, lang="eng", desc="", text=lyrics))
    tag.add(APIC(encoding=0, mime="image/jpeg", type=3, desc="", data=cover))

t = ID3(); frames(t); t.save("a.mp3", v2_version=3, v1=0)
t = ID3(); frames(t); t.save("b.mp3", v2_version=4, v1=2)

f = FLAC("c.flac")
for k, v in [("TITLE", "A Song With An Ordinary Title"), ("ARTIST", "The Performing Artist"),
             ("ALBUMARTIST", "The Album Artist"), ("ALBUM", "An Album Of Songs"), ("COMPOSER", "Somebody Who Wrote It"),
             ("TRACKNUMBER", "3"), ("TRACKTOTAL", "12"), ("DISCNUMBER", "1"), ("DATE", "2004"), ("GENRE", "Rock"),
             ("COMMENT", "A comment about the song"), ("MOOD", "calm"), ("LYRICS", lyrics),
             ("REPLAYGAIN_TRACK_GAIN", "-7.20 dB")]:
    f[k] = v
p = Picture(); p.type = 3; p.mime = "image/jpeg"; p.width = 500; p.height = 500; p.depth = 24; p.data = cover
f.add_picture(p); f.save()

m = MP4("d.m4a")
m["\xa9nam"] = ["A Song With An Ordinary Title"]; m["\xa9ART"] = ["The Performing Artist"]
m["aART"] = ["The Album Artist"]; m["\xa9alb"] = ["An Album Of Songs"]; m["\xa9wrt"] = ["Somebody Who Wrote It"]
m["trkn"] = [(3, 12)]; m["disk"] = [(1, 2)]; m["\xa9day"] = ["2004"]; m["\xa9gen"] = ["Rock"]
m["\xa9cmt"] = ["A comment about the song"]; m["\xa9lyr"] = [lyrics]
m["----:com.apple.iTunes:MOOD"] = [b"calm"]
m["covr"] = [MP4Cover(cover, imageformat=MP4Cover.FORMAT_JPEG)]
m.save()
PYEOF

# Hard links need sources on the corpus's own file system.
S="$T"
if [ "$COPY" != cp ]; then
    S="$OUT/.sources"
    mkdir -p "$S"
    for f in a.mp3 b.mp3 c.flac d.m4a; do cp "$T/$f" "$S/$f"; done
fi
i=0
while [ "$i" -lt "$COUNT" ]; do
    d="$OUT/Album $((i / 12))"
    mkdir -p "$d"
    for f in a.mp3 b.mp3 c.flac d.m4a; do
        $COPY "$S/$f" "$d/Track $i $f"
    done
    i=$((i + 1))
done
