#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder it may not include.

Includes point one way: platform <- core <- engine <- browser, with adapters,
admin, assistant and deploy beside engine over core and platform. Inside core,
services <- settings <- database <- connection. Inside core/connection a
connect reads top to bottom: the connection API in the folder itself <- dialup
<- dialogs <- link and tapi <- modules, with the folder's three shared headers
(status codes, record text, disable lists) below every sub-folder. Inside
engine, support <- transport <- browser; inside engine/browser a page reads
from the top down: widget, forms, store, schemes, page, requests, with the
folder's basics (local heap, lists, reference counts, resource ids, transport
messages) below every sub-folder. Inside platform the sub-folders lie on
layers (PLATFORM_LAYERS): each includes the folder's own top-level headers,
itself and the layers below it, never a layer beside or above it. tools,
tests, bench and fuzz may include anything.

Usage: check-includes.py [--root DIR] [--stamp FILE]
Prints "file:line: includes X, which <folder> may not include" for each
offending line and exits with 1; with none it exits with 0 and, when --stamp is
given, touches that file (the build's record that the check passed).
"""

import argparse
import os
import re
import sys

# What every sub-folder of core/connection may include: the layers below the
# connection code and the folder's own shared headers.
CONNECTION_BASE = ["platform/", "core/services/", "core/settings/", "core/database/",
                   "core/connection/ConnStatus.h", "core/connection/RecordText.h",
                   "core/connection/DisableLists.h"]
# The phone link and the telephony side form one layer over the adapter modules.
CONNECTION_LINK = ["core/connection/link/", "core/connection/tapi/", "core/connection/modules/"]

# What every part of engine/browser may include: the layers below the page
# engine and the basics in the folder itself.
BROWSER_BASE = ["platform/", "core/", "engine/support/", "engine/transport/",
                "engine/browser/GrowableArray.h", "engine/browser/LocalAllocator.h",
                "engine/browser/LocalMemory.h", "engine/browser/LocalizedResourceId.h",
                "engine/browser/ReferenceCount.h", "engine/browser/TransportMessages.h"]
# The sub-folders of engine/browser from the bottom up; each may include the
# ones before it. A page read from QVRWeb goes down them to the transport and
# comes back up as records, a document and a paint.
BROWSER_LAYERS = ["engine/browser/requests/", "engine/browser/page/", "engine/browser/schemes/",
                  "engine/browser/store/", "engine/browser/forms/", "engine/browser/widget/"]

# The layers of platform, lowest first. A sub-folder may include the folder's
# own top-level headers, itself and every layer below its own; sub-folders of
# one layer do not include each other. Read from the top, a tap goes screen ->
# shell -> ui -> gdi, a dial-up connection connmgr -> ras -> serial ->
# telephony, and every service ends in the device root (fs) and the host
# helpers under it. An upper layer that a lower one must reach is handed down
# as a callback or an interface the upper layer implements.
PLATFORM_TOP = ["platform/Error.h", "platform/HostError.h", "platform/Types.h"]
PLATFORM_LAYERS = [
    ["bytes", "io", "text", "clock", "sqlite"],  # host helpers that know nothing of the device
    ["fs"],  # the device root and its files
    ["protect"],  # protected blobs, kept under the device root
    ["registry"],  # the registry, its secret values, storage space
    ["objectstore"],  # property databases
    ["process"],  # programs, libraries, mutexes, shared variables
    ["telephony"],  # lines and the phone's state
    ["serial"],  # serial ports and their modem side
    ["sim"],  # the SIM card
    ["http", "net"],  # sockets, name resolution, the reachability GET
    ["mail"],  # the messaging API and the mail clients' stores
    ["gdi"],  # drawing
    ["ui"],  # windows, messages, controls, the window directory
    ["ras"],  # dial-up, with its terminal window
    ["connmgr"],  # the Connection Manager over dial-up
    ["shell"],  # notification area, shortcuts, special folders
    ["screen"],  # the device screen on a desktop
]


def platform_below(folder):
    """The platform's top-level headers and every layer below `folder`'s."""
    below = list(PLATFORM_TOP)
    for layer in PLATFORM_LAYERS:
        if folder in layer:
            return below
        below += [f"platform/{name}/" for name in layer]
    raise ValueError(f"platform/{folder} is on no layer")


def platform_rules():
    return {"platform/": list(PLATFORM_TOP),
            **{f"platform/{folder}/": platform_below(folder) + [f"platform/{folder}/"]
               for layer in PLATFORM_LAYERS for folder in layer}}


# Which folders (or single headers) each folder may include, by path prefix;
# the longest prefix that matches the including file decides. Folders not listed may include
# anything.
RULES = {
    **platform_rules(),
    "core/": ["platform/", "core/"],
    "core/services/": ["platform/", "core/services/"],
    # The data layers of core report to the programs instead of showing
    # anything: they include the platform below its windows.
    "core/settings/": platform_below("ui") + ["core/services/", "core/settings/"],
    "core/database/": platform_below("ui") + ["core/services/", "core/settings/", "core/database/"],
    "core/databaseui/": ["platform/", "core/services/", "core/settings/", "core/database/", "core/databaseui/"],
    "core/connection/modules/": CONNECTION_BASE + ["core/connection/modules/"],
    "core/connection/link/": CONNECTION_BASE + CONNECTION_LINK,
    "core/connection/tapi/": CONNECTION_BASE + CONNECTION_LINK,
    "core/connection/dialogs/": CONNECTION_BASE + CONNECTION_LINK + ["core/connection/dialogs/", "core/databaseui/"],
    "core/connection/dialup/": CONNECTION_BASE + CONNECTION_LINK + ["core/connection/dialogs/",
                                                                    "core/connection/dialup/"],
    "engine/": ["platform/", "core/", "engine/"],
    "engine/support/": ["platform/", "core/", "engine/support/"],
    "engine/transport/": ["platform/", "core/", "engine/transport/", "engine/support/"],
    "engine/browser/": BROWSER_BASE,
    "engine/browser/requests/": BROWSER_BASE + BROWSER_LAYERS[:1],
    "engine/browser/page/": BROWSER_BASE + BROWSER_LAYERS[:2],
    "engine/browser/schemes/": BROWSER_BASE + BROWSER_LAYERS[:3],
    "engine/browser/store/": BROWSER_BASE + BROWSER_LAYERS[:4],
    "engine/browser/forms/": BROWSER_BASE + BROWSER_LAYERS[:5],
    "engine/browser/widget/": BROWSER_BASE + BROWSER_LAYERS,
    "browser/": ["platform/", "core/", "engine/", "browser/"],
    "adapters/": ["platform/", "core/", "adapters/"],
    "admin/": ["platform/", "core/", "admin/"],
    "assistant/": ["platform/", "core/", "assistant/"],
    "deploy/": ["platform/", "core/", "deploy/"],
}

# The top folders of the tree; an include naming one of them is a tree path.
TOP_FOLDERS = {"platform", "core", "engine", "browser", "adapters", "admin", "assistant", "deploy",
               "tools", "tests", "bench", "fuzz"}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]')


def rule_for(path):
    """The prefix of RULES that governs `path`, or None."""
    best = None
    for prefix in RULES:
        if path.startswith(prefix) and (best is None or len(prefix) > len(best)):
            best = prefix
    return best


def tree_path(root, including, name):
    """The path below the root that an include names, or None for a host header."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including), name))
    if not beside.startswith("..") and os.path.isfile(os.path.join(root, beside)):
        return beside.replace(os.sep, "/")
    if name.split("/", 1)[0] in TOP_FOLDERS:
        return os.path.normpath(name).replace(os.sep, "/")
    return None


def violations(root):
    for folder in sorted({prefix.split("/", 1)[0] for prefix in RULES}):
        for directory, subdirs, files in os.walk(os.path.join(root, folder)):
            subdirs.sort()
            for file in sorted(files):
                if not file.endswith(SOURCE_SUFFIXES):
                    continue
                including = os.path.relpath(os.path.join(directory, file), root).replace(os.sep, "/")
                rule = rule_for(including)
                with open(os.path.join(root, including), encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        included = tree_path(root, including, match.group(1))
                        if included is None:
                            continue
                        if any(included.startswith(allowed) for allowed in RULES[rule]):
                            continue
                        yield f"{including}:{number}: includes {included}, which {rule.rstrip('/')} may not include"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--stamp")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    found = list(violations(root))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) point the wrong way; see scripts/check-includes.py for the rules",
              file=sys.stderr)
        return 1
    if args.stamp:
        with open(args.stamp, "w"):
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
