# Sphinx configuration of the Python package's reference. The package is imported from
# the source tree; it loads the library only at first use, so no build is needed.
import os
import sys

sys.path.insert(0, os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "python")))

project = "axi for Python"
author = "the axi developers"
release = __import__("axi").__version__
version = release

extensions = ["sphinx.ext.autodoc"]
autodoc_member_order = "bysource"
autodoc_typehints = "signature"
autodoc_default_options = {"members": True, "show-inheritance": True}
# Markdown-style `name` in the docstrings reads as code.
default_role = "code"
nitpicky = False
html_theme = "alabaster"
html_static_path = []
templates_path = []
exclude_patterns = []


def _plain_names(app, what, name, obj, options, lines):
    """Docstrings are plain text: a header name cut at its last "_" (AXI_EDGE_MASK_...)
    is no reStructuredText link."""
    import re

    lines[:] = [re.sub(r"(\w)_(?=\W|$)", r"\1\\_", line) for line in lines]


def _every_module(app, docname, source):
    """The reference lists every public module of the package: one that reference.rst does
    not name yet is appended, so a new module appears without editing the page."""
    if docname != "reference":
        return
    package = os.path.join(os.path.dirname(__file__), "..", "..", "python", "axi")
    text = source[0]
    for name in sorted(os.listdir(package)):
        module = "axi." + name[:-3]
        if name.endswith(".py") and not name.startswith("_") and (
                ".. automodule:: %s\n" % module) not in text:
            title = "``%s``" % module
            text += "\n%s\n%s\n\n.. automodule:: %s\n" % (title, "-" * len(title), module)
    source[0] = text


def setup(app):
    app.connect("autodoc-process-docstring", _plain_names)
    app.connect("source-read", _every_module)
