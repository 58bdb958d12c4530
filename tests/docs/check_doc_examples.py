#!/usr/bin/python3
"""Every code example of the documentation either runs or is marked as a fragment.

Pages: the README files, docs/**/*.md and the Sphinx pages docs/python/*.rst. A Markdown
block is a fragment when its info string says so ("```sh fragment"), a reStructuredText
block when it has ":class: fragment". Of the others, Python blocks are run against the
library (AXI_LIBRARY), JSON blocks must parse and a board description must load into the
simulated driver, and C blocks must be one of the example programs, which the build
compiles and the tests run. Any other block must be a fragment.

docs/index.md must link every one of these pages.

Usage: check_doc_examples.py SOURCE_DIR   (with AXI_LIBRARY set)
"""
import json
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path


def markdown_blocks(text):
    """(line, language, is_fragment, code) of each fenced block."""
    blocks, lines = [], text.splitlines()
    i = 0
    while i < len(lines):
        opening = re.match(r"^(\s*)```(.*)$", lines[i])
        if not opening:
            i += 1
            continue
        indent, info = len(opening.group(1)), opening.group(2).split()
        start, body = i + 1, []
        i += 1
        while i < len(lines) and not lines[i].strip().startswith("```"):
            body.append(lines[i][indent:])
            i += 1
        i += 1
        blocks.append((start, info[0] if info else "", "fragment" in info[1:], "\n".join(body) + "\n"))
    return blocks


def rst_blocks(text):
    blocks, lines = [], text.splitlines()
    for i, line in enumerate(lines):
        opening = re.match(r"^(\s*)\.\. code-block::\s*(\S*)", line)
        if not opening:
            continue
        j, fragment = i + 1, False
        while j < len(lines) and re.match(r"^\s+:\w+:", lines[j]):
            fragment = fragment or lines[j].split(":", 2)[2].split() == ["fragment"]
            j += 1
        body = []
        j += 1  # the blank line before the code
        while j < len(lines) and (not lines[j].strip() or lines[j].startswith(opening.group(1) + "   ")):
            body.append(lines[j])
            j += 1
        code = "\n".join(body).rstrip() + "\n"
        width = min(len(l) - len(l.lstrip()) for l in body if l.strip())
        code = "\n".join(l[width:] for l in code.splitlines()) + "\n"
        blocks.append((i + 1, opening.group(2), fragment, code))
    return blocks


def pages(source):
    yield from sorted(source.glob("*.md"))
    yield from sorted((source / "python").glob("*.md"))
    yield from sorted((source / "docs").rglob("*.md"))
    yield from sorted((source / "docs").rglob("*.rst"))


def run_python(source, code, env):
    with tempfile.TemporaryDirectory() as work:
        done = subprocess.run([sys.executable, "-c", code], cwd=work, env=env, timeout=300,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return done.returncode, done.stdout


def main(source):
    source = Path(source).resolve()
    env = dict(os.environ, PYTHONPATH=str(source / "python"))
    examples = {p.read_text() for p in (source / "examples").glob("*.c")}
    failures, counts = [], {"run": 0, "fragment": 0}
    for page in pages(source):
        text = page.read_text(encoding="utf-8")
        blocks = rst_blocks(text) if page.suffix == ".rst" else markdown_blocks(text)
        for line, language, fragment, code in blocks:
            where = "%s:%d" % (page.relative_to(source), line)
            if fragment:
                counts["fragment"] += 1
                continue
            counts["run"] += 1
            if language == "python":
                status, output = run_python(source, code, env)
                if status != 0:
                    failures.append("%s: the example fails:\n%s" % (where, output))
            elif language == "json":
                try:
                    description = json.loads(code)
                except ValueError as error:
                    failures.append("%s: not JSON: %s" % (where, error))
                    continue
                # A board description (its keys only "clock" and "boards") must load.
                if (isinstance(description, dict) and "boards" in description
                        and set(description) <= {"clock", "boards"}):
                    load = "import sys\nfrom axi import sim\nsim.load_description(sys.stdin.read())\n"
                    done = subprocess.run([sys.executable, "-c", load], input=code, env=env,
                                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                          text=True)
                    if done.returncode != 0:
                        failures.append("%s: the simulator refuses it:\n%s" % (where, done.stdout))
            elif language == "c":
                if code not in examples:
                    failures.append("%s: a C block that is no example program" % where)
            else:
                failures.append("%s: a %s block that nothing runs: mark it as a fragment"
                                % (where, language or "plain"))
    # docs/index.md is the entry point: it links every page.
    index = (source / "docs" / "index.md").read_text(encoding="utf-8")
    linked = {(source / "docs" / target).resolve()
              for target in re.findall(r"\]\(([^)#]+)(?:#[^)]*)?\)", index)}
    for page in pages(source):
        if page.name != "index.md" or page.parent != source / "docs":
            if page.resolve() not in linked:
                failures.append("docs/index.md does not link %s" % page.relative_to(source))
    for failure in failures:
        print(failure, file=sys.stderr)
    print("%(run)d examples checked, %(fragment)d fragments" % counts)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
