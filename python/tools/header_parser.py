"""A small reader of the project's C headers: integer constants and function prototypes."""

import re

_COMMENT = re.compile(r"/\*.*?\*/|//[^\n]*", re.S)
_INT_SUFFIX = re.compile(r"(?<=[0-9a-fA-F])[uUlL]+\b")


def strip_comments(text):
    return _COMMENT.sub(" ", text)


def evaluate(expression, known):
    """The value of a constant expression of numbers and names already known."""
    expression = _INT_SUFFIX.sub("", expression.strip())
    if not re.fullmatch(r"[\w\s()+\-*<>|&~^]+", expression):
        raise ValueError(expression)
    return int(eval(expression, {"__builtins__": {}}, dict(known)))  # numbers and names only


def integer_constants(text, prefix):
    """{name: value} of the enum members and #define constants starting with `prefix`.
    A #define whose value is not an integer expression (a macro of attributes) is left out."""
    text = strip_comments(text)
    constants = {}
    for match in re.finditer(r"enum\s*\w*\s*\{(.*?)\}", text, re.S):
        next_value = 0
        for item in match.group(1).split(","):
            name, _, value = (part.strip() for part in item.partition("="))
            if not name:
                continue
            constants[name] = evaluate(value, constants) if value else next_value
            next_value = constants[name] + 1
    for match in re.finditer(r"^\s*#\s*define\s+(\w+)[ \t]+([^\n]+)$", text, re.M):
        try:
            constants[match.group(1)] = evaluate(match.group(2), constants)
        except (ValueError, SyntaxError, NameError, TypeError):
            pass
    return {name: value for name, value in constants.items() if name.startswith(prefix)}


def prototypes(text, macro):
    """{name: (result type, [parameter types])} of the functions declared with `macro`;
    types are normalised: "const char*", "unsigned short*", "TedsBasicInfo*"."""
    text = strip_comments(text)
    found = {}
    pattern = re.compile(macro + r"\s+([\w\s\*]+?)\s*\b(\w+)\s*\(([^)]*)\)\s*;", re.S)
    for match in pattern.finditer(text):
        result, name, params = match.groups()
        types = []
        for param in params.split(","):
            param = " ".join(param.split())
            if param in ("", "void"):
                continue
            param = re.sub(r"\s*\*\s*", "* ", param).strip()
            param_type = re.sub(r"\s*\b\w+$", "", param)  # drop the parameter's name
            types.append(param_type.replace("* ", "*").strip())
        found[name] = (" ".join(result.split()).replace(" *", "*"), types)
    return found
