#!/usr/bin/python3
"""Seeds for the harnesses, made from tests/fixtures and a few variants of them.

Usage: fuzz/make_corpus.py <corpus folder>   (one subfolder per harness)
Needs Debian's python3-mutagen and metaflac.
"""
import io, os, shutil, struct, subprocess, sys, tempfile, zipfile, zlib

from mutagen.id3 import ID3, TIT2, TPE1, COMM, APIC, TXXX, CHAP, CTOC, CTOCFlags
from mutagen.mp4 import MP4, MP4Cover

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
fixtures = os.path.join(root, "tests", "fixtures")
out = sys.argv[1]


def fixture(name):
    with open(os.path.join(fixtures, name), "rb") as f:
        return f.read()


def put(harness, name, data):
    folder = os.path.join(out, harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def id3_tag(major, flags, frames, ext=b""):
    body = ext + frames
    return b"ID3" + bytes([major, 0, flags]) + syncsafe(len(body) + 64) + body + bytes(64)


def frame23(fid, payload, flags=0):
    return fid + struct.pack(">IH", len(payload), flags) + payload


def frame24(fid, payload, flags=0):
    return fid + syncsafe(len(payload)) + struct.pack(">H", flags) + payload


def frame22(fid, payload):
    return fid + struct.pack(">I", len(payload))[1:] + payload


plain = fixture("plain.mp3")
tmp = tempfile.mkdtemp()
try:
    # MP3: the fixtures, then hand-made tags of every version and flag.
    for name in ("plain.mp3", "id3v23.mp3", "id3v24_v1.mp3"):
        put("mp3", name, fixture(name))
    text = b"\x00Title"
    put("mp3", "v22.mp3", id3_tag(2, 0, frame22(b"TT2", text) + frame22(b"COM", b"\x00engd\x00c") +
                           frame22(b"PIC", b"\x00PNG\x03\x00" + fixture("cover.png"))) + plain[:400])
    comp = zlib.compress(b"\x00Compressed title")
    put("mp3", "v23_compressed.mp3",
        id3_tag(3, 0, frame23(b"TIT2", struct.pack(">I", 17) + comp, 0x0080) +
                frame23(b"TPE1", b"\x80" + b"\x00secret", 0x0040) +
                frame23(b"TALB", b"\x01group\x00Album", 0x0020)) + plain[:400])
    ext23 = struct.pack(">IHI", 6, 0x8000, 0) + struct.pack(">I", 0x12345678)
    put("mp3", "v23_exthdr.mp3", id3_tag(3, 0x40, frame23(b"TIT2", text), ext23) + plain[:400])
    unsync = frame23(b"TIT2", b"\x00A\xff\x00\xe0B").replace(b"\xff", b"\xff\x00")
    put("mp3", "v23_unsync.mp3", id3_tag(3, 0x80, unsync) + plain[:400])
    ext24 = syncsafe(10) + b"\x01" + b"\x70" + b"\x00" + b"\x00" + b"\x00"
    put("mp3", "v24_frames.mp3",
        id3_tag(4, 0x40, frame24(b"TIT2", b"\x03Title") +
                frame24(b"TPE1", b"\x00\x00\x00\x05\x01\xff\xfeA\x00", 0x0003) +
                frame24(b"TXXX", b"\x01\xff\xfeD\x00\x00\x00\xff\xfeV\x00"), ext24) + plain[:400])
    t = ID3()
    t.add(TIT2(encoding=3, text=["a", "b"]))
    t.add(CHAP(element_id="c1", start_time=0, end_time=500, sub_frames=[TIT2(encoding=3, text=["Ch"])]))
    t.add(CTOC(element_id="toc", flags=CTOCFlags.TOP_LEVEL, child_element_ids=["c1"]))
    t.add(TXXX(encoding=1, desc="MOOD", text=["calm"]))
    path = os.path.join(tmp, "chap.mp3")
    with open(path, "wb") as f:
        f.write(plain)
    t.save(path, v2_version=4, v1=2)
    put("mp3", "v24_chapters.mp3", open(path, "rb").read())

    # FLAC: the fixture, without its picture, and with a seek table and a cue sheet block.
    flac = fixture("tagged.flac")
    put("flac", "tagged.flac", flac)
    path = os.path.join(tmp, "a.flac")
    with open(path, "wb") as f:
        f.write(flac)
    subprocess.run(["metaflac", "--remove", "--block-type=PICTURE", path], check=True)
    subprocess.run(["metaflac", "--add-seekpoint=1s", path], check=True)
    cue = os.path.join(tmp, "a.cue")
    with open(cue, "w") as f:
        # Sample offsets: the fixture's rate is no multiple of 75 frames a second.
        f.write('FILE "a.flac" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 0\n  TRACK 02 AUDIO\n'
                '    INDEX 00 2000\n    INDEX 01 4000\n')
    subprocess.run(["metaflac", "--import-cuesheet-from=" + cue, path], check=True)
    put("flac", "seek_cue.flac", open(path, "rb").read())
    # The audio frames add nothing a reader looks at beyond their first bytes.
    data = open(path, "rb").read()
    put("flac", "seek_cue_short.flac", data[:len(data) - 3000] if len(data) > 4000 else data)

    # MP4: the fixture and one with Nero chapters and two covers.
    put("mp4", "tagged.m4a", fixture("tagged.m4a"))
    path = os.path.join(tmp, "a.m4a")
    with open(path, "wb") as f:
        f.write(fixture("tagged.m4a"))
    m = MP4(path)
    m["covr"] = [MP4Cover(fixture("cover.jpg"), imageformat=MP4Cover.FORMAT_JPEG),
                 MP4Cover(fixture("cover.png"), imageformat=MP4Cover.FORMAT_PNG)]
    m["\xa9lyr"] = ["line 1\rline 2"]
    m["disk"] = [(1, 2)]
    m["tmpo"] = [120]
    m["cpil"] = True
    m.save()
    put("mp4", "covers.m4a", open(path, "rb").read())
    meta = os.path.join(tmp, "meta.txt")
    with open(meta, "w") as f:
        f.write(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=500\ntitle=One\n"
                "[CHAPTER]\nTIMEBASE=1/1000\nSTART=500\nEND=1000\ntitle=Two\n")
    chap = os.path.join(tmp, "chap.m4a")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", os.path.join(fixtures, "tagged.m4a"), "-i", meta,
                    "-map_metadata", "1", "-map_chapters", "1", "-c", "copy", chap], check=True)
    put("mp4", "chapters.m4a", open(chap, "rb").read())

    # Cue sheets in each encoding.
    sheet = ('REM GENRE Rock\r\nREM DATE 2004\r\nPERFORMER "Disc Artist"\r\nTITLE "ディスク"\r\n'
             'FILE "a.flac" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE "One"\r\n    PERFORMER "A"\r\n'
             '    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    TITLE "Two"\r\n    INDEX 00 00:01:00\r\n'
             '    INDEX 01 00:02:00\r\n')
    put("cue", "utf8_bom.cue", b"\xef\xbb\xbf" + sheet.encode("utf-8"))
    put("cue", "utf8.cue", sheet.encode("utf-8"))
    put("cue", "utf16le.cue", b"\xff\xfe" + sheet.encode("utf-16-le"))
    put("cue", "utf16be.cue", b"\xfe\xff" + sheet.encode("utf-16-be"))
    put("cue", "sjis.cue", sheet.encode("shift_jis"))
    put("cue", "cp1252.cue", sheet.replace("ディスク", "Café").encode("cp1252"))

    # Settings files.
    ini = ("[option]\r\nSiteAddress=http://example.invalid/\r\nExtension=mp3|flac\r\nCOMMlangSt=jpn\r\n"
           "[StrGridMP3]\r\nCount=3\r\nCurrent=1\r\nRow0=a,b\r\nRow1=\"c d\",\\n\r\n"
           "[UserGenre]\r\nCount=2\r\nItem0=Rock\r\nItem1=Pop\r\n[ShortCut]\r\nActionOpen=16463\r\n"
           "[Font]\r\nGrid=MS Gothic,9,0,128\r\n")
    put("ini", "plain.ini", ini.encode("utf-8"))
    put("ini", "utf16.ini", b"\xff\xfe" + ini.encode("utf-16-le"))
    put("ini", "utf8bom.ini", b"\xef\xbb\xbf" + ini.encode("utf-8"))

    # Clipboard: the first byte chooses the formats (1 text, 2 HTML, 4 the office
    # program's marker, 8 spreadsheet XML).
    clip = os.path.join(fixtures, "clipboard")
    put("clipboard", "text", b"\x01" + open(os.path.join(clip, "calc_range.txt"), "rb").read())
    put("clipboard", "calc_html", b"\x06" + open(os.path.join(clip, "calc_range.html"), "rb").read())
    put("clipboard", "firefox_html", b"\x06" + open(os.path.join(clip, "firefox_table.html"), "rb").read())
    put("clipboard", "excel_xml", b"\x09" + open(os.path.join(clip, "excel_range.xml"), "rb").read())
    put("clipboard", "calc_xml", b"\x08" + open(os.path.join(clip, "calc_export_2003.xml"), "rb").read())
    put("clipboard", "windows_html", b"\x06" + b"Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000170\r\n"
        b"StartFragment:0000000141\r\nEndFragment:0000000134\r\n<html><body><table><tr><td>a</td></tr>"
        b"</table></body></html>")

    # Drops: the first byte chooses the formats (1 uri list, 2 Mozilla URL, 4 HTML,
    # 8 picture data, 16 drag image) and the mode in its top bits.
    put("drop", "uris", b"\x81file:///tmp/a.mp3\r\nfile:///tmp/\r\n# comment\r\n")
    put("drop", "mozurl", b"\x02" + "http://example.invalid/a.jpg\ncover".encode("utf-16-le"))
    put("drop", "html", b"\x04<html><img src=\"https://example.invalid/c.png\" alt=x></html>")
    put("drop", "png", b"\x08" + fixture("cover.png"))
    put("drop", "jpeg", b"\x08" + fixture("cover.jpg"))
    put("drop", "dragimage", b"\x10" + struct.pack("<ii", 2, 2) + bytes(16) + bytes([10, 20, 30, 255]) * 4)

    # ZIP archives.
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        z.writestr("orvandelle", b"program" * 20, compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("help/index.html", b"<html></html>", compress_type=zipfile.ZIP_STORED)
        z.writestr("folder/", b"")
    put("zip", "update.zip", buf.getvalue())

    # Server answers to the update check; the first byte sets the piece size.
    body = b"\xef\xbb\xbforvandelle(32)=1.3.7.0\r\norvandelle=1.4.0.0\r\n"
    put("net", "ok", b"\x07HTTP/1.0 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
    put("net", "short", b"\x01HTTP/1.1 200 OK\r\ncontent-length: 999\r\n\r\n" + body)
    put("net", "notfound", b"\x03HTTP/1.0 404 Not Found\r\n\r\nnothing")

    # Tag cache: the first byte chooses an index (odd) or a data record (even).
    put("tagcache", "index_head", b"\x01" + b"\x04" + bytes(15))
    record = struct.pack("<iIIHHi", 125, 2048, 512, 0x0301, 1, 0)
    put("tagcache", "record", b"\x00" + record + b"\xef\xbb\xbf[ID3v2]\r\nTIT2=Title\r\nTPE1=Artist\r\n")
finally:
    shutil.rmtree(tmp)
