#!/usr/bin/python3
"""The axi(1) man page lists every option of every command, and man renders it cleanly.

Each command's options are taken from its own --help (the tool's, each command's and each
subcommand's) and looked for in that command's section of the page.

Usage: check_man_page.py AXI_PROGRAM PAGE
"""
import os
import re
import subprocess
import sys


def help_text(program, path):
    return subprocess.run([program, *path, "--help"], stdout=subprocess.PIPE, text=True,
                          check=True).stdout


def section_names(text, title):
    """The first words of the entries of a block of a help text ("Subcommands:")."""
    names, inside = [], False
    for line in text.splitlines():
        if re.match(r"^\S.*:$", line):
            inside = line == title + ":"
        elif inside and re.match(r"^  \S", line):
            names.append(line.split()[0])
    return names


def options(text):
    """Every option and positional a help text names, "-h" and "--help" aside."""
    found = set()
    for title in ("Options", "Positionals"):
        for entry in section_names(text, title):
            for name in entry.split(","):
                if name not in ("-h", "--help"):
                    found.add(name)
    return found


def commands(program, path=()):
    text = help_text(program, list(path))
    yield list(path), text
    for name in section_names(text, "Subcommands"):
        yield from commands(program, (*path, name))


def main(program, page):
    roff = open(page, encoding="utf-8").read()
    plain = re.sub(r"\\f[BIRP]", "", roff).replace("\\-", "-").replace("\\e", "\\")
    failures = []
    checked = 0
    for path, text in commands(program):
        title = " ".join(["axi", *path])
        if path:
            start = plain.find('.SS "%s"' % title)
            if start < 0:
                failures.append("no section " + title)
                continue
            ends = [i for i in (plain.find(".SS", start + 1), plain.find(".SH", start + 1)) if i > 0]
            section = plain[start:min(ends) if ends else len(plain)]
        else:
            section = plain[plain.find(".SH OPTIONS"):plain.find(".SH COMMANDS")]
        for option in sorted(options(text)):
            checked += 1
            if not re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(option), section):
                failures.append("%s: %s is not in the page" % (title, option))
    for section in ("NAME", "SYNOPSIS", "COMMANDS", "EXIT STATUS", "ENVIRONMENT", "EXAMPLES"):
        if ".SH " + section not in roff:
            failures.append("no %s section" % section)

    # man renders it, and groff has nothing to warn about.
    env = dict(os.environ, MANWIDTH="100", MAN_KEEP_FORMATTING="", LC_ALL="C.UTF-8")
    shown = subprocess.run(["man", "--warnings", "-l", "-P", "cat", page], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if shown.returncode != 0 or shown.stderr.strip():
        failures.append("man -l: status %d: %s" % (shown.returncode, shown.stderr.strip()))
    if "EXIT STATUS" not in shown.stdout or "axi acquire" not in shown.stdout:
        failures.append("man -l rendered no page")

    for failure in failures:
        print(failure, file=sys.stderr)
    print("%d options of %d commands checked" % (checked, len(list(commands(program)))))
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
