#!/usr/bin/env python3
"""Encrypts the plugin's configuration texts for the content folder.

Reads content-src/plugin/<Name>.json and writes content/<Name>.bytes: XXTEA with the framing of
the save store (little-endian words, zero padding, the byte length as one more word, the key cut
or zero padded to 16 bytes), under the launch key.

    scripts/encrypt_config.py [--key KEY] [--check]
"""
import argparse
import pathlib
import struct
import sys

DELTA = 0x9E3779B9
MASK = 0xFFFFFFFF
NAMES = ("KDADSCfg", "KDAnalyticsCfg", "KDOtherSDKCfg")


def _key_words(key: bytes):
    return struct.unpack("<4I", key[:16].ljust(16, b"\0"))


def _mx(s, y, z, p, e, k):
    return ((((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((s ^ y) + (k[(p & 3) ^ e] ^ z))) & MASK


def encrypt(data: bytes, key: bytes) -> bytes:
    padded = data.ljust((len(data) + 3) // 4 * 4, b"\0")
    v = list(struct.unpack("<%dI" % (len(padded) // 4), padded)) + [len(data)]
    k = _key_words(key)
    n = len(v)
    z = v[-1]
    s = 0
    for _ in range(6 + 52 // n):
        s = (s + DELTA) & MASK
        e = (s >> 2) & 3
        for p in range(n):
            y = v[(p + 1) % n]
            v[p] = (v[p] + _mx(s, y, z, p, e, k)) & MASK
            z = v[p]
    return struct.pack("<%dI" % n, *v)


def decrypt(data: bytes, key: bytes) -> bytes:
    n = len(data) // 4
    v = list(struct.unpack("<%dI" % n, data))
    k = _key_words(key)
    s = ((6 + 52 // n) * DELTA) & MASK
    y = v[0]
    while s:
        e = (s >> 2) & 3
        for p in range(n - 1, -1, -1):
            z = v[p - 1] if p > 0 else v[n - 1]
            v[p] = (v[p] - _mx(s, y, z, p, e, k)) & MASK
            y = v[p]
        s = (s - DELTA) & MASK
    length = v[-1]
    return struct.pack("<%dI" % (n - 1), *v[:-1])[:length]


def main() -> int:
    root = pathlib.Path(__file__).resolve().parent.parent
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--key", default="marvendaq4617", help="the launch key (default: %(default)s)")
    ap.add_argument("--check", action="store_true", help="only verify that content/ matches the sources")
    args = ap.parse_args()
    key = args.key.encode("ascii")
    stale = 0
    for name in NAMES:
        plain = (root / "content-src" / "plugin" / (name + ".json")).read_bytes()
        out = root / "content" / (name + ".bytes")
        if args.check:
            if not out.exists() or decrypt(out.read_bytes(), key) != plain:
                print("stale: %s" % out.relative_to(root))
                stale += 1
            continue
        out.write_bytes(encrypt(plain, key))
        assert decrypt(out.read_bytes(), key) == plain
        print("wrote %s" % out.relative_to(root))
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
