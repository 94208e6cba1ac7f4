"""A small reader of Windows PE files: the header fields, the data
directories and the resource tree, enough for the release checks."""

import struct

DATA_DIRECTORY_NAMES = ("export", "import", "resource", "exception", "security",
                        "base_relocation", "debug", "architecture", "global_ptr",
                        "tls", "load_config", "bound_import", "iat",
                        "delay_import", "clr", "reserved")


class PeError(Exception):
    pass


class PeImage:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise PeError("no MZ signature")
        pe = self._u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise PeError("no PE signature")
        (self.machine, sections, self.time_date_stamp, _, _, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        opt = pe + 24
        self.magic = self._u16(opt)
        if self.magic not in (0x10B, 0x20B):
            raise PeError("unknown optional header magic %#x" % self.magic)
        self.is_64 = self.magic == 0x20B
        # Same offsets in PE32 and PE32+ up to the subsystem fields.
        (self.major_os_version, self.minor_os_version, _, _,
         self.major_subsystem_version, self.minor_subsystem_version) = \
            struct.unpack_from("<6H", data, opt + 40)
        self.subsystem, self.dll_characteristics = struct.unpack_from("<HH", data, opt + 68)
        count_offset = opt + (108 if self.is_64 else 92)
        count = self._u32(count_offset)
        self.directories = {}
        for i in range(min(count, len(DATA_DIRECTORY_NAMES))):
            rva, size = struct.unpack_from("<II", data, count_offset + 4 + 8 * i)
            self.directories[DATA_DIRECTORY_NAMES[i]] = (rva, size)
        self.sections = []
        table = opt + optional_size
        for i in range(sections):
            name, vsize, vaddr, rsize, raddr = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode("latin-1"), vaddr, vsize, raddr, rsize))

    def _u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def _u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def offset_of(self, rva):
        for _, vaddr, vsize, raddr, rsize in self.sections:
            if vaddr <= rva < vaddr + max(vsize, rsize):
                return raddr + rva - vaddr
        raise PeError("address %#x is in no section" % rva)

    def directory(self, name):
        return self.directories.get(name, (0, 0))

    def resources(self):
        """Every resource as (type, name, language, bytes); type and name are
        numbers or texts as stored, and the directory time stamps seen."""
        rva, size = self.directory("resource")
        if not size:
            return [], []
        base = self.offset_of(rva)
        found, stamps = [], []

        def walk(offset, path):
            stamps.append(self._u32(base + offset + 4))
            named, numbered = struct.unpack_from("<HH", self.data, base + offset + 12)
            for i in range(named + numbered):
                key, target = struct.unpack_from("<II", self.data, base + offset + 16 + 8 * i)
                if key & 0x80000000:
                    at = base + (key & 0x7FFFFFFF)
                    length = self._u16(at)
                    key = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                if target & 0x80000000:
                    walk(target & 0x7FFFFFFF, path + [key])
                else:
                    data_rva, data_size = struct.unpack_from("<II", self.data, base + target)
                    start = self.offset_of(data_rva)
                    found.append((*path, key, self.data[start:start + data_size]))

        walk(0, [])
        return found, stamps

    def resource(self, kind, name):
        """The bytes of resource (kind, name) in any language, or None."""
        for entry in self.resources()[0]:
            if entry[0] == kind and entry[1] == name:
                return entry[3]
        return None


def read_version_info(block):
    """Reads a VS_VERSIONINFO resource: returns (fixed, strings), fixed being
    the four 32-bit words of the file and product versions, strings the
    StringFileInfo values of the first string table."""

    def node(offset):
        length, value_length, is_text = struct.unpack_from("<HHH", block, offset)
        key_end = offset + 6
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = block[offset + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if is_text else value_length
        children_at = (value_at + value_size + 3) & ~3
        return key, offset + length, value_at, value_size, children_at

    def children(start, end):
        while start < end:
            item = node(start)
            yield start, item
            start = (item[1] + 3) & ~3

    key, end, value_at, value_size, children_at = node(0)
    if key != "VS_VERSION_INFO" or value_size < 52:
        raise PeError("not a version resource")
    signature, _, file_ms, file_ls, product_ms, product_ls = \
        struct.unpack_from("<6I", block, value_at)
    if signature != 0xFEEF04BD:
        raise PeError("no VS_FIXEDFILEINFO signature")
    strings = {}
    for _, (child_key, child_end, _, _, tables_at) in children(children_at, end):
        if child_key != "StringFileInfo":
            continue
        for _, (_, table_end, _, _, values_at) in children(tables_at, child_end):
            for _, (name, _, at, size, _) in children(values_at, table_end):
                strings[name] = block[at:at + size].decode("utf-16-le").rstrip("\0")
            break
    return (file_ms, file_ls, product_ms, product_ls), strings
