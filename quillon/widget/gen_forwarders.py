#!/usr/bin/env python3
"""Generates the GtkScintilla forwarders from the editing component's interface file.

Usage: gen_forwarders.py Scintilla.iface OUT_HEADER OUT_SOURCE

Every fun/get/set feature of the interface file whose message number lies in one of
the editor's ranges becomes one function gtk_scintilla_<name> that sends exactly that
message to the widget's inner component and returns its result. The function name is
the feature name in lower case with an underscore before each capital letter
(SetMarginWidthN -> set_margin_width_n, VCHome -> v_c_home), except for the few
words listed in ONE_WORD that the editor spells as one word (AutoCShow -> autoc_show,
SetKeyWords -> set_keywords). The feature's parameters become the function's arguments in order; a
parameter the interface leaves empty is sent as 0.
"""

import re
import sys

# Message number ranges that get forwarders: the editor's published set, then a few
# messages beyond it that the editor needs with this component: the style getters
# (reading a style back), the indicator calls that replace the style-byte indicators
# this component no longer has, automatic folding, and the lexer property getters.
RANGES = [(2001, 2443), (3001, 3002), (4001, 4007)]
EXTRA_RANGES = [(2481, 2493), (2500, 2509), (2663, 2664), (4008, 4010)]

# Written by hand in gtkscintilla.cpp: they build a record or stand in for a message
# the component no longer has.
HAND_WRITTEN = {2150: "FindText", 2162: "GetTextRange", 4001: "SetLexer"}

FEATURE = re.compile(r"^(fun|get|set)\s+(\w+)\s+(\w+)=(\d+)\((.*)\)\s*$")

# Argument types by interface type. Numbers (positions, lines, colours, flags and the
# enumerations, whose names start with a capital) are plain ints.
ARG_TYPES = {
    "string": "const gchar *",
    "stringresult": "gchar *",
    "cells": "const gchar *",
    "pointer": "gpointer ",
    "textrange": "gpointer ",
    "findtext": "gpointer ",
    "formatrange": "gpointer ",
}
POINTER_TYPES = {t for t in ARG_TYPES}


def in_ranges(number, ranges):
    return any(lo <= number <= hi for lo, hi in ranges)


# Words that the editor's names spell as one word although the interface file
# capitalises inside them.
ONE_WORD = [("AutoC", "Autoc"), ("BackSpace", "Backspace"), ("UnIndents", "Unindents"),
            ("KeyWords", "Keywords")]


def c_name(feature):
    for camel, word in ONE_WORD:
        feature = re.sub(camel + r"(?![a-z])", word, feature)
    return re.sub(r"(?<!^)([A-Z])", r"_\1", feature).lower()


def arg_type(iface_type):
    return ARG_TYPES.get(iface_type, "gint ")


def parse_param(text):
    text = text.strip()
    if not text:
        return None
    parts = text.split("=")[0].split()
    if len(parts) != 2:
        raise ValueError("unreadable parameter: %r" % text)
    return parts[0], parts[1]


def parse(lines):
    features = []
    doc = []
    for line in lines:
        line = line.rstrip("\n")
        if line.startswith("# "):
            doc.append(line[2:].strip().rstrip("\\"))
            continue
        m = FEATURE.match(line)
        if m:
            kind, ret, name, number, params = m.groups()
            number = int(number)
            pieces = params.split(",")
            if len(pieces) != 2:
                raise ValueError("feature %s: expected two parameter slots" % name)
            wparam, lparam = (parse_param(p) for p in pieces)
            features.append(dict(kind=kind, ret=ret, name=name, number=number,
                                 wparam=wparam, lparam=lparam, doc=" ".join(doc)))
        if not line.startswith("#"):
            doc = []
    return features


def c_identifier(name):
    # Interface parameter names are C-safe except for a few C++ keywords.
    return name + "_" if name in {"default", "delete", "new", "class", "template"} else name


def emit(features, header_path, source_path):
    selected = [f for f in features
                if in_ranges(f["number"], RANGES + EXTRA_RANGES) and f["number"] not in HAND_WRITTEN]
    in_main = sum(1 for f in selected if in_ranges(f["number"], RANGES))
    seen = {}
    for f in selected:
        cname = "gtk_scintilla_" + c_name(f["name"])
        if cname in seen:
            raise ValueError("%s made by both %s and %s" % (cname, seen[cname], f["name"]))
        seen[cname] = f["name"]
        f["cname"] = cname

    decls = []
    defs = []
    for f in selected:
        ret = "gpointer" if f["ret"] == "pointer" else ("void" if f["ret"] == "void" else "gint")
        args = ["GtkScintilla *sci"]
        sent = []
        for slot, param in (("w", f["wparam"]), ("l", f["lparam"])):
            if param is None:
                sent.append("0")
                continue
            ptype, pname = param
            pname = c_identifier(pname)
            args.append(arg_type(ptype) + pname)
            if ptype in POINTER_TYPES:
                target = "uptr_t" if slot == "w" else "sptr_t"
                sent.append("reinterpret_cast<%s>(%s)" % (target, pname))
            elif slot == "w":
                sent.append("static_cast<uptr_t>(static_cast<sptr_t>(%s))" % pname)
            else:
                sent.append("static_cast<sptr_t>(%s)" % pname)
        signature = "%s %s(%s)" % (ret, f["cname"], ", ".join(args))
        comment = "// %d %s" % (f["number"], f["name"])
        if f["doc"]:
            comment += ": " + f["doc"]
        decls.append(comment + "\n" + signature + ";\n")
        call = "scintilla_send_message(sci->scintilla, %d, %s, %s)" % (f["number"], sent[0], sent[1])
        if ret == "void":
            body = "  %s;\n" % call
        elif ret == "gpointer":
            body = "  return reinterpret_cast<gpointer>(%s);\n" % call
        else:
            body = "  return static_cast<gint>(%s);\n" % call
        defs.append(signature + " {\n" + body + "}\n")

    with open(header_path, "w") as out:
        out.write("// Generated by gen_forwarders.py from Scintilla.iface; do not edit.\n")
        out.write("// %d forwarders, one per component message (%d in the editor's ranges).\n"
                  % (len(selected), in_main))
        out.write("#pragma once\n\n#include <glib.h>\n\nG_BEGIN_DECLS\n\n")
        out.write("\n".join(decls))
        out.write("\nG_END_DECLS\n")
    with open(source_path, "w") as out:
        out.write("// Generated by gen_forwarders.py from Scintilla.iface; do not edit.\n")
        out.write('#include "gtkscintilla.h"\n#include "scintilla_entry.h"\n\n')
        out.write("\n".join(defs))
    return len(selected), in_main


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8", errors="replace") as iface:
        features = parse(iface)
    count, in_main = emit(features, argv[2], argv[3])
    print("gen_forwarders: %d forwarders, %d of them in the editor's ranges" % (count, in_main))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
