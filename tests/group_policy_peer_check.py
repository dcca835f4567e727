#!/usr/bin/python3
"""The host half of the Group Policy peer test (see group_policy_peer_test.cpp).

For each case folder that the Wine half wrote: Samba's own reader of Registry.pol parses the
policy file, and every entry's key, value name, type and data must equal what registry.txt says
the registry held; Python's XML parser reads Registry.xml, every item must have the shape the
Group Policy Management Editor writes, and its keys, names, types and values must equal the
registry's. Run with Debian's /usr/bin/python3, which has python3-samba.
"""
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

from samba.dcerpc import preg
from samba.ndr import ndr_unpack

REG_SZ, REG_EXPAND_SZ, REG_DWORD = 1, 2, 4
TYPE_NAMES = {REG_SZ: "REG_SZ", REG_EXPAND_SZ: "REG_EXPAND_SZ", REG_DWORD: "REG_DWORD"}

COMDLG32 = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\comdlg32"
PLACES_BAR = COMDLG32 + "\\PlacesBar"
SWITCHES = ["NoPlacesBar", "NoBackButton", "NoFileMru"]
VERSIONS = [("9.0", "Office 2000"), ("10.0", "Office XP"), ("11.0", "Office 2003"),
            ("12.0", "Office 2007")]

# The navigation pane's roots: the program's five class ids, their class trees in both views, their
# NameSpace entries and their values in NewStartPanel.
NAVIGATION = "Navigation pane"
ROOT_IDS = ["{7749CAF8-47D9-44BE-B738-F2299AB879A4}", "{7A5991BE-FA49-48FA-AC6E-1F5B61491C9F}",
            "{D25FCB81-51FB-4E08-B4C3-865024FF06A8}", "{DC1A7103-668F-4498-B4F3-944143A935FE}",
            "{ADAEA3EE-C1A0-44D0-8D89-07A87F29ED69}"]
CLASS_VIEWS = ["Software\\Classes\\CLSID", "Software\\Classes\\Wow6432Node\\CLSID"]
NAMESPACE = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Desktop\\NameSpace"
NEW_START_PANEL = ("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\HideDesktopIcons"
                   "\\NewStartPanel")

SETTINGS_CLSID = "{A3CCFC41-DFDB-43a5-8D26-0FE8B954DA51}"
COLLECTION_CLSID = "{53B533F5-224C-47e3-B01B-CA3B3F3FF4BF}"
ITEM_CLSID = "{9CD4B2F4-923D-47f5-A062-E897DD1DAD50}"
ITEM_ATTRIBUTES = ["clsid", "name", "status", "image", "changed", "uid"]
PROPERTY_ATTRIBUTES = ["action", "displayDecimal", "default", "hive", "key", "name", "type",
                       "value"]
IMAGES = {"C": "0", "R": "1", "U": "2", "D": "3"}
UID = re.compile(r"\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}\Z")
CHANGED = re.compile(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\Z")


def places_key(version):
    return "Software\\Microsoft\\Office\\%s\\Common\\Open Find\\Places" % version


def place_key(version, slot):
    return places_key(version) + "\\UserDefinedPlaces\\Place%d" % slot


def read_registry(folder):
    """The keys present, and {(key, name): (type, raw bytes)}."""
    keys, values = set(), {}
    with open(os.path.join(folder, "registry.txt"), encoding="ascii") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            key = bytes.fromhex(fields[1]).decode("utf-16-le")
            if fields[0] == "K":
                keys.add(key.lower())
            else:
                name = bytes.fromhex(fields[2]).decode("utf-16-le")
                values[(key.lower(), name.lower())] = (int(fields[3]), bytes.fromhex(fields[4]))
    return keys, values


def text_of(data):
    """A string value's text, as far as its first NUL."""
    return data[: len(data) // 2 * 2].decode("utf-16-le", "surrogatepass").split("\0")[0]


def taken(value, number, text):
    """The value when the dialogs take it in that form, else None."""
    if value is None:
        return None
    kind, data = value
    if kind == REG_DWORD and number and len(data) == 4:
        return value
    if kind in (REG_SZ, REG_EXPAND_SZ) and text:
        return value
    return None


def check_policy(folder, values, fail):
    with open(os.path.join(folder, "User", "Registry.pol"), "rb") as f:
        data = f.read()
    parsed = ndr_unpack(preg.file, data)
    if parsed.header.signature != "PReg" or parsed.header.version != 1:
        fail("Registry.pol: header %r version %r" % (parsed.header.signature,
                                                     parsed.header.version))
    expected = []
    for slot in range(5):
        name = "Place%d" % slot
        value = taken(values.get((PLACES_BAR.lower(), name.lower())), True, True)
        if value:
            expected.append((PLACES_BAR, name) + value)
    for name in SWITCHES:
        value = taken(values.get((COMDLG32.lower(), name.lower())), True, False)
        if value and struct.unpack("<I", value[1])[0] != 0:
            expected.append((COMDLG32, name, REG_DWORD, struct.pack("<I", 1)))
    if parsed.num_entries != len(expected):
        fail("Registry.pol: %d entries, expected %d" % (parsed.num_entries, len(expected)))
    for entry, (key, name, kind, raw) in zip(parsed.entries, expected):
        where = "Registry.pol entry %s\\%s" % (key, name)
        if entry.keyname != key or entry.valuename != name:
            fail("%s: read as %r %r" % (where, entry.keyname, entry.valuename))
        if entry.type != kind or entry.size != len(raw):
            fail("%s: type %d size %d, expected %d %d" % (where, entry.type, entry.size, kind,
                                                          len(raw)))
        want = struct.unpack("<I", raw)[0] if kind == REG_DWORD else text_of(raw)
        if entry.data != want:
            fail("%s: data %r, expected %r" % (where, entry.data, want))
        # The size checked above and a string's text up to its NUL leave one thing to
        # compare: that the bytes really are the registry's.
        if kind != REG_DWORD and raw != (entry.data + "\0").encode("utf-16-le", "surrogatepass"):
            fail("%s: the registry's bytes are not one terminated string" % where)
    return len(expected)


def expected_items(keys, values):
    """{(version, key, name): (action, type, value)} that bring a desktop to this registry."""
    items = {}
    for version, _ in VERSIONS:
        key = places_key(version)
        value = taken(values.get((key.lower(), "itemsize")), True, False)
        items[(version, key, "ItemSize")] = (
            ("U", "REG_DWORD", "%08X" % struct.unpack("<I", value[1])[0]) if value
            else ("D", "REG_DWORD", "00000000"))
        for slot in range(5):
            key = place_key(version, slot)
            if key.lower() not in keys:
                # An item for a key on its own: name, type and value blank.
                items[(version, key, "")] = ("D", "", "")
                continue
            for name in ("Name", "Path"):
                value = taken(values.get((key.lower(), name.lower())), False, True)
                items[(version, key, name)] = (
                    ("U", TYPE_NAMES[value[0]], text_of(value[1])) if value
                    else ("D", "REG_SZ", ""))
    return items


def expected_roots(keys, values):
    """{(NAVIGATION, key, name): (action, type, value)}, keys and names in lower case: every value
    of a root this registry has, updated; for a slot without one, its keys and NewStartPanel value
    deleted."""
    items = {}
    for root_id in ROOT_IDS:
        trees = [view + "\\" + root_id for view in CLASS_VIEWS]
        entry = NAMESPACE + "\\" + root_id
        if trees[0].lower() not in keys:
            for key in trees + [entry]:
                items[(NAVIGATION, key.lower(), "")] = ("D", "", "")
            items[(NAVIGATION, NEW_START_PANEL.lower(), root_id.lower())] = (
                "D", "REG_DWORD", "00000000")
            continue
        for (key, name), (kind, data) in values.items():
            ours = any(key == t.lower() or key.startswith(t.lower() + "\\") for t in trees)
            ours = ours or key == entry.lower() or (key == NEW_START_PANEL.lower() and
                                                   name == root_id.lower())
            if ours:
                shown = ("%08X" % struct.unpack("<I", data)[0] if kind == REG_DWORD
                         else text_of(data))
                items[(NAVIGATION, key, name)] = ("U", TYPE_NAMES[kind], shown)
    return items


def check_preferences(folder, keys, values, fail):
    path = os.path.join(folder, "User", "Preferences", "Registry", "Registry.xml")
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b'<?xml version="1.0" encoding="utf-8"?>'):
        fail("Registry.xml: no XML declaration for UTF-8")
    root = ET.fromstring(data)
    if root.tag != "RegistrySettings" or root.attrib != {"clsid": SETTINGS_CLSID}:
        fail("Registry.xml: root %s %r" % (root.tag, root.attrib))
    found, uids = {}, set()
    collections = list(root)
    names = [name for _, name in VERSIONS] + [NAVIGATION]
    if [(c.tag, c.attrib) for c in collections] != [
            ("Collection", {"clsid": COLLECTION_CLSID, "name": name}) for name in names]:
        fail("Registry.xml: collections %r" % [(c.tag, c.attrib) for c in collections])
    for version, collection in zip([v for v, _ in VERSIONS] + [NAVIGATION], collections):
        for item in collection:
            a = item.attrib
            where = "Registry.xml item %r" % a
            if item.tag != "Registry" or list(a) != ITEM_ATTRIBUTES or a["clsid"] != ITEM_CLSID:
                fail("%s: not a registry item's attributes in order" % where)
                continue
            if not UID.match(a["uid"]) or a["uid"] in uids or not CHANGED.match(a["changed"]):
                fail("%s: uid or changed malformed or repeated" % where)
            uids.add(a["uid"])
            children = list(item)
            if len(children) != 1 or children[0].tag != "Properties" or list(children[0]):
                fail("%s: not exactly one empty Properties" % where)
                continue
            p = children[0].attrib
            if list(p) != PROPERTY_ATTRIBUTES:
                fail("%s: Properties attributes %r" % (where, list(p)))
                continue
            # A key's default value is an item of its own kind: name blank, default 1.
            default_value = not p["name"] and p["type"] != ""
            if (p["displayDecimal"], p["default"], p["hive"]) != (
                    "0", "1" if default_value else "0", "HKEY_CURRENT_USER"):
                fail("%s: %r" % (where, p))
            # The editor names an item after its value, or its key's last part when it has none.
            shown = p["name"] or p["key"].rsplit("\\", 1)[-1]
            if a["name"] != shown or a["status"] != shown or a["image"] != IMAGES.get(p["action"]):
                fail("%s: name, status or image do not match %r" % (where, p))
            if not p["name"] and not default_value and (p["action"], p["value"]) != ("D", ""):
                fail("%s: an item for a key on its own is not a Delete with type and value "
                     "blank" % where)
            if p["type"] == "REG_DWORD" and not re.match(r"[0-9A-F]{8}\Z", p["value"]):
                fail("%s: a DWORD not as eight upper-case hex digits" % where)
            index = (version, p["key"] if version != NAVIGATION else p["key"].lower(),
                     p["name"] if version != NAVIGATION else p["name"].lower())
            if index in found:
                fail("%s: a second item for the same value" % where)
            found[index] = (p["action"], p["type"], p["value"])
    expected = expected_items(keys, values)
    expected.update(expected_roots(keys, values))
    for index in sorted(set(expected) | set(found)):
        if expected.get(index) != found.get(index):
            fail("Registry.xml %r: %r, expected %r" % (index, found.get(index),
                                                       expected.get(index)))
    return len(found), sum(1 for index in found if not index[2] and found[index][1] == "")


def main():
    base = sys.argv[1]
    cases = sorted(d for d in os.listdir(base) if os.path.isdir(os.path.join(base, d)))
    failures = []
    for case in cases:
        folder = os.path.join(base, case)

        def fail(message, case=case):
            failures.append("%s: %s" % (case, message))

        keys, values = read_registry(folder)
        entries = check_policy(folder, values, fail)
        items, key_items = check_preferences(folder, keys, values, fail)
        print("%s: Registry.pol %d entries, Registry.xml %d items (%d for a key on its own)"
              % (case, entries, items, key_items))
    for failure in failures:
        print("FAILED " + failure)
    if not cases:
        print("FAILED no case folders in " + base)
        return 1
    print("%d passed, %d failed" % (len(cases) - len({f.split(":")[0] for f in failures}),
                                    len({f.split(":")[0] for f in failures})))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
