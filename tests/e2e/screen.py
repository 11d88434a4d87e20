#!/usr/bin/env python3
"""Reads the X screen of DISPLAY through libX11, for the scripts of this folder.

  screen.py hash X Y WIDTH HEIGHT   a checksum of that part of the screen
  screen.py settle X Y WIDTH HEIGHT [CHECKSUM]
                                    waits (30 s at most) until that part has
                                    stayed the same for 0.5 s (or only blinks
                                    between two pictures for 2 s), with a
                                    checksum first until it shows something
                                    else; exit code 1 when it did not
  screen.py png FILE                the whole screen as a PNG file

The checksum tells a script when what a window shows has changed and settled
(a page switched, a menu drawn), without waiting a fixed time.
"""
import ctypes
import ctypes.util
import hashlib
import struct
import sys
import time
import zlib


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


_x = None


def _open():
    """libX11 and the display, opened once."""
    global _x
    if _x is None:
        lib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.XGetImage.restype = ctypes.POINTER(XImage)
        lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        lib.XFree.argtypes = [ctypes.c_void_p]
        display = lib.XOpenDisplay(None)
        if not display:
            sys.exit("no X display")
        _x = (lib, display)
    return _x


def grab(x, y, w, h):
    """The pixels as (width, height, bytes per line, 32-bit BGRX data); the
    part is cut to the screen, the whole screen for a width of 0."""
    lib, display = _open()
    sw, sh = lib.XDisplayWidth(display, 0), lib.XDisplayHeight(display, 0)
    if w <= 0 or h <= 0:
        x, y, w, h = 0, 0, sw, sh
    x0, y0 = max(x, 0), max(y, 0)
    w, h = min(x + w, sw) - x0, min(y + h, sh) - y0
    if w <= 0 or h <= 0:
        return 0, 0, 0, b""
    image = lib.XGetImage(display, lib.XDefaultRootWindow(display), x0, y0, w, h, 0xFFFFFFFF, 2)  # ZPixmap
    if not image or image.contents.bits_per_pixel != 32:
        sys.exit("the screen cannot be read")
    img = image.contents
    result = (img.width, img.height, img.bytes_per_line,
              ctypes.string_at(img.data, img.bytes_per_line * img.height))
    # What XDestroyImage (a macro) does for an image of XGetImage.
    lib.XFree(img.data)
    lib.XFree(image)
    return result


def checksum(x, y, w, h):
    return hashlib.md5(grab(x, y, w, h)[3]).hexdigest()


def settle(x, y, w, h, before=None):
    deadline = time.monotonic() + 30
    seen, since = None, None
    # A text cursor blinking in a field changes the picture every half second:
    # a part that for two seconds shows only two pictures, turn by turn, has
    # settled as well.
    recent = []
    while time.monotonic() < deadline:
        now = checksum(x, y, w, h)
        moment = time.monotonic()
        if now != before:
            recent.append((moment, now))
        recent = [(t, c) for t, c in recent if moment - t <= 2.0]
        if now == before:
            pass
        elif now != seen:
            seen, since = now, moment
        elif moment - since >= 0.5:
            return True
        if recent and moment - recent[0][0] >= 1.9 and len({c for _, c in recent}) == 2:
            return True
        time.sleep(0.05)
    return False


def png(path):
    w, h, stride, data = grab(0, 0, 0, 0)
    rows = bytearray()
    for row in range(h):
        line = data[row * stride:row * stride + 4 * w]
        rgb = bytearray(3 * w)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
        rows += b"\0" + rgb

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) == 6 and sys.argv[1] == "hash":
        print(checksum(*map(int, sys.argv[2:6])))
    elif len(sys.argv) in (6, 7) and sys.argv[1] == "settle":
        sys.exit(0 if settle(*map(int, sys.argv[2:6]), *sys.argv[6:7]) else 1)
    elif len(sys.argv) == 3 and sys.argv[1] == "png":
        png(sys.argv[2])
    else:
        sys.exit(__doc__)
