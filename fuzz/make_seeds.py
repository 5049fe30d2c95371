#!/usr/bin/env python3
"""Writes small hand-made AVIs that reach the OpenDML paths of the reader into the folder given:
a standard index in each stream header, a super index with "ix" chunks, an "idx1" with absolute
offsets, and a file of two RIFF forms. Seeds for the fuzzer; real muxers rarely write these for small files."""
import struct
import sys
from pathlib import Path


def chunk(fcc, data):
    return fcc + struct.pack('<I', len(data)) + data + (b'\0' if len(data) % 2 else b'')


def lst(kind, typ, body):
    return kind + struct.pack('<I', len(body) + 4) + typ + body


def build(index):
    avih = struct.pack('<14I', 80000, 0, 0, 0x10 if index == 'idx1' else 0, 4, 0, 2, 0, 16, 16, 0, 0, 0, 0)
    strh_v = b'vids' + b'XVID' + struct.pack('<IHHIIIIIIIIhhhh', 0, 0, 0, 0, 1, 25, 0, 4, 64, 0, 0, 0, 0, 16, 16)
    strh_a = b'auds' + b'\0' * 4 + struct.pack('<IHHIIIIIIIIhhhh', 0, 0, 0, 0, 1, 32000, 0, 0, 64, 0, 2, 0, 0, 0, 0)
    bih = struct.pack('<IiiHHIIiiII', 40, 16, 16, 1, 24, 0x44495658, 0, 0, 0, 0, 0)
    wfx = struct.pack('<HHIIHH', 1, 1, 32000, 64000, 2, 16)
    frames = [b'V' * (9 + i) for i in range(4)]
    sounds = [b'a' * (8 + 2 * i) for i in range(3)]

    def layout(vindx, aindx, ix_chunks=b''):
        hdrl = lst(b'LIST', b'hdrl', chunk(b'avih', avih) +
                   lst(b'LIST', b'strl', chunk(b'strh', strh_v) + chunk(b'strf', bih) + vindx) +
                   lst(b'LIST', b'strl', chunk(b'strh', strh_a) + chunk(b'strf', wfx) + aindx))
        movi_body = b''
        entries = []
        head = 12 + len(hdrl) + 12
        for i in range(4):
            entries.append((b'00dc', 0x10 if i % 2 == 0 else 0, head + len(movi_body), len(frames[i])))
            movi_body += chunk(b'00dc', frames[i])
            if i < 3:
                entries.append((b'01wb', 0x10, head + len(movi_body), len(sounds[i])))
                movi_body += chunk(b'01wb', sounds[i])
        ix_at = head + len(movi_body)
        movi_body += ix_chunks
        movi = lst(b'LIST', b'movi', movi_body)
        return hdrl, movi, entries, ix_at

    def std_index(entries, prefix, suffix):
        mine = [e for e in entries if e[0].startswith(prefix)]
        out = struct.pack('<HBBI4sQI', 2, 0, 1, len(mine), prefix + suffix, 0, 0)
        for e in mine:
            out += struct.pack('<II', e[2] + 8, e[3] | (0 if e[1] & 0x10 else 0x80000000))
        return out

    blank_std = lambda n: chunk(b'indx', b'\0' * (24 + 8 * n))
    if index == 'standard':
        _, _, entries, _ = layout(blank_std(4), blank_std(3))
        hdrl, movi, _, _ = layout(chunk(b'indx', std_index(entries, b'00', b'dc')),
                                  chunk(b'indx', std_index(entries, b'01', b'wb')))
        return lst(b'RIFF', b'AVI ', hdrl + movi)
    if index == 'super':
        blank_super = chunk(b'indx', b'\0' * (24 + 16))
        _, _, entries, _ = layout(blank_super, blank_super)
        ixv = chunk(b'ix00', std_index(entries, b'00', b'dc'))
        ixa = chunk(b'ix01', std_index(entries, b'01', b'wb'))
        _, _, entries, ix_at = layout(blank_super, blank_super, ixv + ixa)
        sup = lambda at, size, fcc: chunk(b'indx', struct.pack('<HBBI4sIII', 4, 0, 0, 1, fcc, 0, 0, 0) +
                                          struct.pack('<QII', at, size, 2))
        hdrl, movi, _, _ = layout(sup(ix_at, len(ixv), b'00dc'), sup(ix_at + len(ixv), len(ixa), b'01wb'),
                                  ixv + ixa)
        return lst(b'RIFF', b'AVI ', hdrl + movi)
    hdrl, movi, entries, _ = layout(b'', b'')
    idx1 = b''.join(struct.pack('<4sIII', *e) for e in entries)
    return lst(b'RIFF', b'AVI ', hdrl + movi + chunk(b'idx1', idx1))


def build_avix():
    """Two RIFF forms: "AVI " with its header (an OpenDML header too) and an "AVIX" after it, each
    with chunks and "ix" chunks, and a super index per stream listing both."""
    avih = struct.pack('<14I', 80000, 0, 0, 0x10, 2, 0, 2, 0, 16, 16, 0, 0, 0, 0)
    strh_v = b'vids' + b'XVID' + struct.pack('<IHHIIIIIIIIhhhh', 0, 0, 0, 0, 1, 25, 0, 4, 64, 0, 0, 0, 0, 16, 16)
    strh_a = b'auds' + b'\0' * 4 + struct.pack('<IHHIIIIIIIIhhhh', 0, 0, 0, 0, 1, 32000, 0, 0, 64, 0, 2, 0, 0, 0, 0)
    bih = struct.pack('<IiiHHIIiiII', 40, 16, 16, 1, 24, 0x44495658, 0, 0, 0, 0, 0)
    wfx = struct.pack('<HHIIHH', 1, 1, 32000, 64000, 2, 16)
    blank = chunk(b'indx', b'\0' * (24 + 32))
    odml = lst(b'LIST', b'odml', chunk(b'dmlh', struct.pack('<I', 4) + b'\0' * 244))

    def hdrl(vindx, aindx):
        return lst(b'LIST', b'hdrl', chunk(b'avih', avih) +
                   lst(b'LIST', b'strl', chunk(b'strh', strh_v) + chunk(b'strf', bih) + vindx) +
                   lst(b'LIST', b'strl', chunk(b'strh', strh_a) + chunk(b'strf', wfx) + aindx) + odml)

    def movi(start, first):
        """The movi list beginning at file position start; returns it and its ix positions."""
        body, entries = b'', []
        for i in range(first, first + 2):
            for fcc, data in ((b'00dc', b'V' * (9 + i)), (b'01wb', b'a' * (8 + 2 * i))):
                entries.append((fcc, start + 12 + len(body), len(data), i % 2 == 0))
                body += chunk(fcc, data)
        ix = []
        for prefix in (b'00', b'01'):
            mine = [e for e in entries if e[0].startswith(prefix)]
            std = struct.pack('<HBBI4sQI', 2, 0, 1, len(mine), mine[0][0], start, 0)
            for e in mine:
                std += struct.pack('<II', e[1] + 8 - start, e[2] | (0 if e[3] else 0x80000000))
            ix.append((start + 12 + len(body), len(std) + 8))
            body += chunk(b'ix' + prefix, std)
        return lst(b'LIST', b'movi', body), ix

    head_len = 12 + len(hdrl(blank, blank))
    movi1, ix1 = movi(head_len, 0)
    form1_len = head_len + len(movi1)
    movi2, ix2 = movi(form1_len + 12, 2)

    def sup(fcc, k):
        return chunk(b'indx', struct.pack('<HBBI4sIII', 4, 0, 0, 2, fcc, 0, 0, 0) +
                     struct.pack('<QII', *ix1[k], 2) + struct.pack('<QII', *ix2[k], 2))

    form1 = lst(b'RIFF', b'AVI ', hdrl(sup(b'00dc', 0), sup(b'01wb', 1)) + movi1)
    return form1 + lst(b'RIFF', b'AVIX', movi2)


out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
for kind in ('standard', 'super', 'idx1'):
    (out / f'handmade-{kind}.avi').write_bytes(build(kind))
(out / 'handmade-avix.avi').write_bytes(build_avix())
