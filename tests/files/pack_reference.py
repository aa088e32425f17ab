#!/usr/bin/env python3
"""An independent reading and writing of the data pack, used to cross-check the
C++ writer, scan and readers.

  pack_reference.py keys SCRAMBLE_SEED DIGEST_SEED
      prints the MD5 (hex) of each key table
  pack_reference.py read SCRAMBLE_SEED DIGEST_SEED PACK
      verifies every entry and prints "<name> <len> <md5 hex of plain data>"
  pack_reference.py write SCRAMBLE_SEED DIGEST_SEED PACK NAME=FILE...
      writes a pack whose entries alternate scrambled / plain
"""
import hashlib
import struct
import sys

MASK = (1 << 64) - 1


def key_table(seed, count=4096):
    state = seed & MASK
    out = bytearray()
    for _ in range(count):
        state = (state + 0x9E3779B97F4A7C15) & MASK
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        z ^= z >> 31
        out.append(z >> 56)
    return bytes(out)


def xor_key(data, key):
    return bytes(b ^ key[i % len(key)] for i, b in enumerate(data))


def read_pack(path, scramble, digest):
    blob = open(path, "rb").read()
    pos = 0
    while pos < len(blob):
        n, = struct.unpack_from("<i", blob, pos)
        name = blob[pos + 4:pos + 4 + n].decode("latin-1")
        assert all(b == 0 for b in blob[pos + 4 + n:pos + 64]), "name padding"
        stored_hash = blob[pos + 64:pos + 80]
        flags, length = struct.unpack_from("<Ii", blob, pos + 80)
        data = blob[pos + 88:pos + 88 + length]
        assert len(data) == length, "entry runs past the end"
        plain = xor_key(data, scramble) if flags & 1 else data
        if hashlib.md5(xor_key(plain, digest)).digest() != stored_hash:
            raise SystemExit("digest mismatch: " + name)
        print(name, length, hashlib.md5(plain).hexdigest(), "flags=%d" % flags)
        pos += 88 + length


def write_pack(path, scramble, digest, pairs):
    out = bytearray()
    for i, (name, file) in enumerate(pairs):
        plain = open(file, "rb").read()
        scrambled = i % 2 == 0
        raw = name.encode("latin-1")
        out += struct.pack("<i", len(raw)) + raw + bytes(60 - len(raw))
        out += hashlib.md5(xor_key(plain, digest)).digest()
        out += struct.pack("<Ii", 1 if scrambled else 0, len(plain))
        out += xor_key(plain, scramble) if scrambled else plain
    open(path, "wb").write(out)


def main():
    mode, s_seed, d_seed = sys.argv[1], int(sys.argv[2], 0), int(sys.argv[3], 0)
    scramble, digest = key_table(s_seed), key_table(d_seed)
    if mode == "keys":
        print(hashlib.md5(scramble).hexdigest(), hashlib.md5(digest).hexdigest())
    elif mode == "read":
        read_pack(sys.argv[4], scramble, digest)
    elif mode == "write":
        write_pack(sys.argv[4], scramble, digest, [a.split("=", 1) for a in sys.argv[5:]])


if __name__ == "__main__":
    main()
