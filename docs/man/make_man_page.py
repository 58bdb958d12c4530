#!/usr/bin/python3
"""Writes the axi(1) man page from the tool's own help.

Every command's --help (the tool's, each command's and each subcommand's) is read and laid
out as roff, so the page cannot drift from what the tool says; only the environment
variables, the files and the examples are written here.

Usage: make_man_page.py AXI_PROGRAM OUTPUT_FILE
"""
import datetime
import os
import re
import subprocess
import sys

ENVIRONMENT = [
    ("VXSIM_CONFIG", "Path of a JSON board description for the simulated driver "
     "(default: the built-in boards SIM0 and SIM1)."),
    ("AXI_TRACE", "stderr, or a file path: the library's trace lines are appended there "
     "(off by default)."),
    ("AXI_TRACE_DETAIL", "1: each trace line starts with the microseconds since the library "
     "loaded and the thread id, and every library call is traced with its arguments and its "
     "result code and text."),
    ("AXI_REGISTRY_FILE", "On Linux, the key file holding MaxQueueSize=<n> that bounds the "
     "data queue of a continuous run."),
]

EXAMPLES = [
    ("List the boards and what the first one offers:", "axi boards\naxi info SIM0"),
    ("Acquire 4 channels for 2 s at 10 kHz into a CSV file, with a plot:",
     "axi acquire --board SIM0 --channels 0:3 --rate 10000 --duration 2 \\\n"
     "    -o acquisition.csv --plot acquisition.svg"),
    ("Acquire until Ctrl-C into HDF5:", "axi acquire -c 0:1 -r 1000 --continuous -o run.h5"),
    ("Play a 50 Hz sine on analog output 0 for 5 s:",
     "axi generate --channels 0 --shape sine --frequency 50 --duration 5"),
    ("Write and read a digital port:", "axi dio write 0x5a\naxi dio read"),
    ("Explain a result code:", "axi error 1021"),
]


def run_help(program, path):
    """The --help text of the command `path` (a list of command names)."""
    result = subprocess.run([program, *path, "--help"], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, check=True)
    return result.stdout


def parse_help(text):
    """Splits a help text into its description, usage, blocks and footer.

    A block is (title, entries); an entry is (term, description). The footer is the text
    after the last block (the exit codes)."""
    lines = text.rstrip("\n").split("\n")
    description = lines[0].strip()
    usage = ""
    blocks = []
    footer = []
    current = None
    for line in lines[1:]:
        if line.startswith("Usage:"):
            usage = line[len("Usage:"):].strip()
            current = None
        elif re.match(r"^[A-Z][A-Za-z ]*:$", line):
            current = (line[:-1], [])
            blocks.append(current)
        elif line.startswith("  ") and current is not None:
            stripped = line.strip()
            if line.startswith("   ") and current[1] and re.match(r"^ {10,}", line):
                # The description of a long term, on a line of its own.
                term, desc = current[1][-1]
                current[1][-1] = (term, (desc + " " + stripped).strip())
            else:
                parts = re.split(r"\s{2,}", stripped, maxsplit=1)
                current[1].append((parts[0], parts[1] if len(parts) > 1 else ""))
        elif line.strip():
            current = None
            footer.append(line.strip())
    return description, usage, blocks, " ".join(footer)


def roff(text):
    """Text made safe for roff: backslashes and hyphens escaped, no control at line start."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\n".join(("\\&" + line) if line[:1] in (".", "'") else line
                     for line in text.split("\n"))


def usage_of(usage, path):
    """The usage line with the program named as a user types it."""
    words = usage.split()
    rest = words[1 + len(path):] if len(words) > len(path) else []
    return " ".join(["axi", *path, *rest])


def command_tree(program, path=()):
    """(path, parsed help) of the command and, depth first, of each of its subcommands."""
    parsed = parse_help(run_help(program, list(path)))
    yield list(path), parsed
    for title, entries in parsed[2]:
        if title == "Subcommands":
            for name, _ in entries:
                yield from command_tree(program, (*path, name))


def option_entries(out, entries):
    for term, desc in entries:
        out.append(".TP")
        out.append("\\fB" + roff(term.replace(",", ", ")) + "\\fR")
        out.append(roff(desc) if desc else "")


def write_page(program, output):
    tree = list(command_tree(program))
    _, (description, usage, blocks, footer) = tree[0]
    version = subprocess.run([program, "--version"], stdout=subprocess.PIPE, text=True,
                             check=True).stdout.strip()
    summary = description.split(": ", 1)[-1]
    # The page's date follows SOURCE_DATE_EPOCH, so that builds are reproducible.
    stamp = datetime.datetime.fromtimestamp(int(os.environ.get("SOURCE_DATE_EPOCH", "0")) or
                                            datetime.datetime.now().timestamp(),
                                            datetime.timezone.utc)
    out = [
        '.\\" Generated by docs/man/make_man_page.py from the output of axi --help; do not edit.',
        '.TH AXI 1 "%s" "%s" "User Commands"' % (stamp.strftime("%Y-%m-%d"), roff(version)),
        ".SH NAME", "axi \\- " + roff(summary),
        ".SH SYNOPSIS", ".B axi", "[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fICOMMAND OPTIONS\\fR]",
        ".SH DESCRIPTION", roff(description) + ".",
        "Each command's options are listed under COMMANDS;",
        "\\fBaxi\\fR \\fICOMMAND\\fR \\fB\\-\\-help\\fR prints the same text.",
        ".SH OPTIONS",
    ]
    for title, entries in blocks:
        if title == "Options":
            option_entries(out, entries)
    out.append(".SH COMMANDS")
    for path, (desc, cmd_usage, cmd_blocks, _) in tree[1:]:
        if any(title == "Subcommands" for title, _ in cmd_blocks):
            out += [".SS \"%s\"" % roff("axi " + " ".join(path)), roff(desc) + "."]
            continue  # its subcommands follow, each with its options
        out += [".SS \"%s\"" % roff("axi " + " ".join(path)), roff(desc) + ".", ".PP",
                "Usage: \\fB" + roff(usage_of(cmd_usage, path)) + "\\fR"]
        for title, entries in cmd_blocks:
            if title == "Options":
                entries = [e for e in entries if not e[0].startswith("-h,")]
            if entries:
                out += [".PP", title + ":", ".RS"]
                option_entries(out, entries)
                out.append(".RE")
    out += [".SH EXIT STATUS", roff(footer)]
    out.append(".SH ENVIRONMENT")
    for name, text in ENVIRONMENT:
        out += [".TP", "\\fB" + name + "\\fR", roff(text)]
    out.append(".SH EXAMPLES")
    for text, commands in EXAMPLES:
        out += [".PP", roff(text), ".PP", ".RS", ".nf", roff(commands), ".fi", ".RE"]
    out += [".SH SEE ALSO",
            "The library's C reference and the Python package's reference "
            "(\\fBcmake \\-\\-build \\-\\-preset linux \\-\\-target docs\\fR), "
            "and docs/tool.md, which describes the CSV and HDF5 layouts."]
    with open(output, "w", encoding="utf-8") as page:
        page.write("\n".join(out) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    write_page(sys.argv[1], sys.argv[2])
