#!/usr/bin/env python3
# Builds the binary parameter-file fixtures of the output tests. Every byte a
# field does not use holds a position-dependent pattern, so a reader or writer
# that touches the wrong bytes shows up. Run once; the files are committed.
import struct, os
here = os.path.dirname(os.path.abspath(__file__))

def noise(size, seed):
    return bytearray(((i * 37 + seed * 11 + (i >> 7)) & 0xFF) for i in range(size))

def sstr(rec, off, text, cap):
    b = text.encode('latin-1') if isinstance(text, str) else text
    assert len(b) <= cap
    rec[off] = len(b)
    rec[off + 1:off + 1 + len(b)] = b

def logfont(rec, off, height, weight, italic, underline, strike, face):
    rec[off:off + 10] = struct.pack('<5h', height, 0, 0, 0, weight)
    rec[off + 10:off + 18] = bytes([italic, underline, strike, 0, 0, 0, 2, 0x31])
    f = face.encode('latin-1')
    rec[off + 18:off + 50] = f + b'\0' * (32 - len(f))

# ---- DRUCKPAR.NEU: ten printer records of 3197 bytes
printers = []
for nr in range(1, 11):
    r = noise(3197, nr)
    names = {1: 'Listendrucker', 2: 'Nadeldrucker', 3: '', 8: 'Datei', 9: 'Bildschirm', 10: 'Vorschau'}
    sstr(r, 0, names.get(nr, 'Drucker %d' % nr), 20)
    sstr(r, 21, 'HL-5250' if nr == 1 else 'Laser %d' % nr, 80)
    sstr(r, 102, 'winspool', 80)
    sstr(r, 183, 'LPT1:' if nr <= 7 else '', 80)
    r[264:271] = bytes([0x5B, 0x5C, 0x5D, 0x7B, 0x7C, 0x7D, 0x7E])
    logfont(r, 271, -40, 700, 1, 0, 0, 'Courier New')
    logfont(r, 271 + 50, -50, 400, 0, 1, 1, 'Arial')
    sizes = [10, 14, 0, 10, 10, 0]
    r[1057:1069] = struct.pack('<6h', *sizes)
    r[1069:1093] = struct.pack('<6I', 0x00FF0000, 0x000000FF, 0, 0, 0, 0x00123456)
    ctrl = [b'\x1b@', b'\x1b@\x1bP', b'\x0e', b'\x14', b'\x0f', b'\x12', b'\x1b-\x01', b'\x1b-\x00', b'\x1bE', b'\x1bF']
    for i, c in enumerate(ctrl):
        sstr(r, 1093 + 81 * i, c, 80)
    r[2065:2071] = bytes([0x81, 0, 0, 0, 0, 0x40])   # 1.5 cm
    r[2071:2077] = bytes([0x82, 0, 0, 0, 0, 0x00])   # 2.0 cm
    r[2077:2083] = bytes([0x81, 0, 0, 0, 0, 0x00])   # 1.0 cm
    r[2089] = 3; r[2090] = 2; r[2091] = 5; r[2093] = 72
    r[2094] = 1; r[2095] = 1 if nr == 2 else 0
    sstr(r, 2096, 'C:\\ZORVI\\TEMP\\AUSGABE.TXT' if nr == 8 else '', 100)
    printers.append(bytes(r))
open(os.path.join(here, 'DRUCKPAR.NEU'), 'wb').write(b''.join(printers))

# ---- FORMULAR.DAT: ten form records of 4052 bytes
forms = []
for nr in range(1, 11):
    r = noise(4052, 20 + nr)
    sstr(r, 0, 'Liste' if nr == 1 else ('FRITZFAX!07' if nr == 4 else 'Formular %d' % nr), 20)
    r[21] = 1 if nr == 1 else min(nr, 8)
    for k in range(1, 9):
        for j in range(2):
            sstr(r, 22 + 162 * (k - 1) + 81 * j, 'Text %d%s' % (k, 'ab'[j]), 80)
    logfont(r, 1318, -45, 700, 0, 0, 0, 'Times New Roman')
    r[2366:2378] = struct.pack('<6h', 11, 12, 0, 0, 0, 9)
    r[2382:2406] = struct.pack('<6I', 0, 0x0000FF00, 0, 0, 0, 0xABCDEF)
    for i in range(1, 24):
        r[2413 + i] = 100 + i
    for i in range(1, 6):
        sstr(r, 2437 + 121 * (i - 1), 'Kopfzeile %d' % i, 120)
    r[3042:3052] = struct.pack('<5h', 1, -2, 1234, 0, 32000)
    r[3052:3058] = struct.pack('<3h', 15, 260, 0)
    r[3133] = 4
    r[3135] = 1 if nr == 2 else 0
    sstr(r, 3136, 'C:\\ZORVI\\OVERLAY\\LOGO.BMP', 100)
    sstr(r, 3237, 'FOLGE.BMP', 100)
    sstr(r, 3338, 'ERSTE.RTF', 100)
    sstr(r, 3439, '', 100)
    forms.append(bytes(r))
open(os.path.join(here, 'FORMULAR.DAT'), 'wb').write(b''.join(forms))

# ---- DRUCKPAR.DAT: the old file, two records of 1120 bytes (A, B)
def old(seed, port, ff_both, single, length, tag):
    r = noise(1120, seed)
    r[0] = port
    for i, c in enumerate([b'W+' + tag, b'W-', b'U+', b'U-', b'B+', b'B-', b'C+', b'C-']):
        sstr(r, 1 + 16 * i, c, 15)
    r[129:136] = bytes([0x41, 0x4F, 0x55, 0x61, 0x6F, 0x75, 0x73])
    for k in range(1, 9):
        for j in range(2):
            sstr(r, 136 + 32 * (k - 1) + 16 * j, 'alt %d%s' % (k, 'ab'[j]), 15)
    sstr(r, 344, b'\x0c', 15)
    sstr(r, 360, b'x\x0c' if ff_both else b'kein', 15)
    r[392:400] = bytes(range(1, 9))
    r[400] = 1 if single else 0
    r[401] = length
    r[402:408] = bytes(range(11, 17))
    r[408] = 19; r[409] = 17; r[410] = 18
    r[411:415] = bytes(range(20, 24))
    r[1020:1030] = struct.pack('<5h', 5, 6, 7, 8, 9)
    r[1030] = 9; r[1031] = 10
    return bytes(r)
open(os.path.join(here, 'DRUCKPAR.DAT'), 'wb').write(
    old(40, 2, True, True, 66, b'A') + old(41, 1, False, False, 72, b'B'))
