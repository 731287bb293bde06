#!/usr/bin/env python3
"""Tags of the tag tests, written and read with mutagen (an independent reader of the formats).

  tag_fixture.py write FILE SPEC.json   tags FILE (MP3, FLAC, Ogg Vorbis/Opus, MP4) with the
                                        fields, pictures and chapters of SPEC (MP4: no chapters,
                                        which ffmpeg writes)
  tag_fixture.py dump FILE              prints FILE's fields, pictures and chapters as JSON, the
                                        same keys as SPEC whatever the format

SPEC keys: title artist album comment date track tracktotal disc disctotal albumartist genre
composer lyrics (texts, numbers as texts), pictures [{data (hex), mime, type, description}],
chapters [{title, start, end} in ms].
"""
import json
import sys

import mutagen
from mutagen.flac import FLAC, Picture
from mutagen.id3 import (APIC, CHAP, COMM, CTOC, ID3, TALB, TCOM, TCON, TDRC, TIT2, TPE1, TPE2,
                         TPOS, TRCK, USLT, CTOCFlags, ID3NoHeaderError)
from mutagen.mp4 import MP4, MP4Cover
from mutagen.oggopus import OggOpus
from mutagen.oggvorbis import OggVorbis
import base64
import subprocess


def number_pair(number, total):
    if not number:
        return ""
    return number + ("/" + total if total else "")


def write_id3(path, s):
    try:
        tags = ID3(path)
    except ID3NoHeaderError:
        tags = ID3()
    tags.delall("COMM")
    tags.add(TIT2(encoding=3, text=s["title"]))
    tags.add(TPE1(encoding=3, text=s["artist"]))
    tags.add(TALB(encoding=3, text=s["album"]))
    tags.add(COMM(encoding=3, lang="eng", desc="", text=s["comment"]))
    tags.add(TDRC(encoding=3, text=s["date"]))
    tags.add(TRCK(encoding=3, text=number_pair(s["track"], s["tracktotal"])))
    tags.add(TPOS(encoding=3, text=number_pair(s["disc"], s["disctotal"])))
    tags.add(TPE2(encoding=3, text=s["albumartist"]))
    tags.add(TCON(encoding=3, text=s["genre"]))
    tags.add(TCOM(encoding=3, text=s["composer"]))
    tags.add(USLT(encoding=3, lang="eng", desc="", text=s["lyrics"]))
    for p in s["pictures"]:
        tags.add(APIC(encoding=3, mime=p["mime"], type=p["type"], desc=p["description"],
                      data=bytes.fromhex(p["data"])))
    ids = []
    for i, c in enumerate(s["chapters"]):
        cid = "chp%d" % i
        ids.append(cid)
        tags.add(CHAP(element_id=cid, start_time=c["start"], end_time=c["end"],
                      sub_frames=[TIT2(encoding=3, text=c["title"])]))
    if ids:
        tags.add(CTOC(element_id="toc", flags=CTOCFlags.TOP_LEVEL | CTOCFlags.ORDERED,
                      child_element_ids=ids, sub_frames=[]))
    tags.save(path, v2_version=4)


def flac_picture(p):
    pic = Picture()
    pic.data = bytes.fromhex(p["data"])
    pic.mime = p["mime"]
    pic.type = p["type"]
    pic.desc = p["description"]
    return pic


def ms_text(ms):
    return "%02d:%02d:%02d.%03d" % (ms // 3600000, ms // 60000 % 60, ms // 1000 % 60, ms % 1000)


def write_xiph(f, s, pictures_in_comment):
    f["TITLE"] = s["title"]
    f["ARTIST"] = s["artist"]
    f["ALBUM"] = s["album"]
    f["COMMENT"] = s["comment"]
    f["DATE"] = s["date"]
    f["TRACKNUMBER"] = s["track"]
    f["TRACKTOTAL"] = s["tracktotal"]
    f["DISCNUMBER"] = s["disc"]
    f["DISCTOTAL"] = s["disctotal"]
    f["ALBUMARTIST"] = s["albumartist"]
    f["GENRE"] = s["genre"]
    f["COMPOSER"] = s["composer"]
    f["LYRICS"] = s["lyrics"]
    for i, c in enumerate(s["chapters"]):
        f["CHAPTER%03d" % (i + 1)] = ms_text(c["start"])
        f["CHAPTER%03dNAME" % (i + 1)] = c["title"]
    if pictures_in_comment:
        f["METADATA_BLOCK_PICTURE"] = [
            base64.b64encode(flac_picture(p).write()).decode("ascii") for p in s["pictures"]]


def write(path, spec):
    with open(spec, encoding="utf-8") as f:
        s = json.load(f)
    kind = type(mutagen.File(path))
    if path.endswith(".mp3"):
        write_id3(path, s)
    elif kind is FLAC:
        f = FLAC(path)
        write_xiph(f, s, False)
        for p in s["pictures"]:
            f.add_picture(flac_picture(p))
        f.save()
    elif kind in (OggVorbis, OggOpus):
        f = kind(path)
        write_xiph(f, s, True)
        f.save()
    elif kind is MP4:
        f = MP4(path)
        f["\xa9nam"] = s["title"]
        f["\xa9ART"] = s["artist"]
        f["\xa9alb"] = s["album"]
        f["\xa9cmt"] = s["comment"]
        f["\xa9day"] = s["date"]
        f["trkn"] = [(int(s["track"]), int(s["tracktotal"]))]
        f["disk"] = [(int(s["disc"]), int(s["disctotal"]))]
        f["aART"] = s["albumartist"]
        f["\xa9gen"] = s["genre"]
        f["\xa9wrt"] = s["composer"]
        f["\xa9lyr"] = s["lyrics"]
        formats = {"image/png": MP4Cover.FORMAT_PNG, "image/jpeg": MP4Cover.FORMAT_JPEG}
        f["covr"] = [MP4Cover(bytes.fromhex(p["data"]), formats[p["mime"]]) for p in s["pictures"]]
        f.save()
    else:
        raise SystemExit("no tags for " + path)


def first(tags, key):
    value = tags.get(key)
    if value is None:
        return ""
    if isinstance(value, list):
        return str(value[0]) if value else ""
    return str(value)


def split_pair(text):
    number, _, total = text.partition("/")
    return number, total


def dump(path):
    f = None if path.endswith(".wav") else mutagen.File(path)
    out = {k: "" for k in ("title", "artist", "album", "comment", "date", "track", "tracktotal",
                           "disc", "disctotal", "albumartist", "genre", "composer", "lyrics")}
    out["pictures"] = []
    out["chapters"] = []
    tags = f.tags if f is not None else None
    if f is None:  # WAV: mutagen reads no LIST/INFO; ffprobe does
        probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format_tags", "-of", "json", path],
                               capture_output=True, check=True, text=True)
        info = json.loads(probe.stdout).get("format", {}).get("tags", {})
        for key in ("title", "artist", "album", "comment", "date", "genre", "track"):
            out[key] = info.get(key, "")
    elif isinstance(tags, ID3):
        text = lambda k: str(tags[k].text[0]) if k in tags and tags[k].text else ""
        out.update(title=text("TIT2"), artist=text("TPE1"), album=text("TALB"), date=text("TDRC"),
                   albumartist=text("TPE2"), genre=text("TCON"), composer=text("TCOM"))
        comments = tags.getall("COMM")
        out["comment"] = str(comments[0].text[0]) if comments else ""
        lyrics = tags.getall("USLT")
        out["lyrics"] = lyrics[0].text if lyrics else ""
        out["track"], out["tracktotal"] = split_pair(text("TRCK"))
        out["disc"], out["disctotal"] = split_pair(text("TPOS"))
        out["pictures"] = [{"data": p.data.hex(), "mime": p.mime, "type": int(p.type),
                            "description": p.desc} for p in tags.getall("APIC")]
        out["chapters"] = sorted(({"title": str(c.sub_frames["TIT2"].text[0]) if "TIT2" in c.sub_frames else "",
                                   "start": c.start_time, "end": c.end_time} for c in tags.getall("CHAP")),
                                 key=lambda c: c["start"])
        out["id3_version"] = "2.%d" % tags.version[1]
    elif isinstance(f, MP4):
        out.update(title=first(tags, "\xa9nam"), artist=first(tags, "\xa9ART"), album=first(tags, "\xa9alb"),
                   comment=first(tags, "\xa9cmt"), date=first(tags, "\xa9day"),
                   albumartist=first(tags, "aART"), genre=first(tags, "\xa9gen"),
                   composer=first(tags, "\xa9wrt"), lyrics=first(tags, "\xa9lyr"))
        for key, n, t in (("trkn", "track", "tracktotal"), ("disk", "disc", "disctotal")):
            if key in tags:
                number, total = tags[key][0]
                out[n] = str(number)
                out[t] = str(total) if total else ""
        mimes = {MP4Cover.FORMAT_PNG: "image/png", MP4Cover.FORMAT_JPEG: "image/jpeg"}
        out["pictures"] = [{"data": bytes(c).hex(), "mime": mimes.get(c.imageformat, "")}
                           for c in tags.get("covr", [])]
    elif tags is not None:  # Vorbis comments
        out.update(title=first(tags, "title"), artist=first(tags, "artist"), album=first(tags, "album"),
                   comment=first(tags, "comment"), date=first(tags, "date"), albumartist=first(tags, "albumartist"),
                   genre=first(tags, "genre"), composer=first(tags, "composer"), lyrics=first(tags, "lyrics"),
                   disctotal=first(tags, "disctotal"), tracktotal=first(tags, "tracktotal"))
        out["track"], total = split_pair(first(tags, "tracknumber"))
        out["tracktotal"] = out["tracktotal"] or total
        out["disc"], total = split_pair(first(tags, "discnumber"))
        out["disctotal"] = out["disctotal"] or total
        pictures = list(f.pictures) if isinstance(f, FLAC) else [
            Picture(base64.b64decode(b)) for b in tags.get("metadata_block_picture", [])]
        out["pictures"] = [{"data": p.data.hex(), "mime": p.mime, "type": int(p.type),
                            "description": p.desc} for p in pictures]
    if not isinstance(tags, ID3):
        probe = subprocess.run(["ffprobe", "-v", "error", "-show_chapters", "-of", "json", path],
                               capture_output=True, check=True, text=True)
        out["chapters"] = [{"title": c.get("tags", {}).get("title", ""),
                            "start": round(float(c["start_time"]) * 1000),
                            "end": round(float(c["end_time"]) * 1000)}
                           for c in json.loads(probe.stdout).get("chapters", [])]
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3])
    else:
        dump(sys.argv[2])
