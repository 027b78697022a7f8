"""The texts of a crash report: the description block (also sent alone as the short
description), the long description with its call stack, and the sections Tellback appends to
it (title, the player's comment, the system inventory). Everything is bounded and tolerant:
what does not match is reported as a problem, never raised."""
import re

SEPARATOR = "-" * 78
APPENDIX_MARK = "--------------------%s-------------------------"
MAX_LINES = 4096
MAX_STACK_LINES = 64

ACCESS_VIOLATION = 0xC0000005

MODULE_LINE = re.compile(r"^([0-9A-Fa-f]{8})  (.+)$")
FRAME_LINE = re.compile(r"^  \+([0-9A-Fa-f]{8})(?:  (Exception Offset)|  \(([0-9A-Fa-f]{1,8}), ([0-9A-Fa-f]{1,8}), "
                        r"([0-9A-Fa-f]{1,8}), ([0-9A-Fa-f]{1,8}), ([0-9A-Fa-f]{1,8})\))?$")
ADDRESS_LINE = re.compile(r"^([0-9A-Fa-f]{8})$")

# The inventory's labels in its three languages, and the field each one starts.
INVENTORY_LABELS = [
    ("os", ("系统: ", "系統: ", "System: ")),
    ("cpu", ("CPU: ",)),
    ("memory", ("内存: ", "內存: ", "Memory: ")),
    ("graphics", ("显卡: ", "顯卡: ", "Card màn hình: ")),
    ("driver", ("驱动: ", "驅動: ", "Driver: ")),
    ("directx", ("DirectX: ",)),
    ("physx", ("PhysX: ",)),
]


def lines_of(text):
    # The description is written in text mode and appended to in text mode again: lines end
    # in "\r\n", sometimes "\r\r\n".
    text = text.replace("\r\r\n", "\n").replace("\r\n", "\n").replace("\r", "\n")
    return text.split("\n")[:MAX_LINES]


def parse_description(text):
    """The crash facts of a description block: kind, code, location, and the form's own
    fields. Unknown text gives kind "unknown"."""
    lines = [line.rstrip() for line in lines_of(text)]
    head = lines[0].strip() if lines else ""
    fields = {}
    for line in lines[1:]:
        name, sep, value = line.partition(":")
        if sep and name.strip() in ("@", "Operate", "Address", "LastError", "Code", "Expr"):
            fields[name.strip()] = value.strip()
    facts = {"kind": "unknown", "code": None, "location": fields.get("@", "")}
    if head == "C++ Exception":
        expression = ""
        for line in lines[1:]:
            if line.startswith("Expr:"):
                expression = line[5:].strip()
        facts.update(kind="cpp", expression=expression)
    elif head == "Access violation":
        facts.update(kind="access_violation", code=ACCESS_VIOLATION,
                     operation=fields.get("Operate", ""), address=fields.get("Address", ""),
                     last_error=fields.get("LastError", ""))
    elif head == "OTHER":
        code = fields.get("Code", "")
        facts.update(kind="other", last_error=fields.get("LastError", ""))
        if re.fullmatch(r"0x[0-9A-Fa-f]{1,8}", code):
            facts["code"] = int(code, 16)
    return facts


def split_appendix(lines):
    """(description lines, {section: text}) of the long description."""
    marks = {APPENDIX_MARK % name: name for name in ("TITLE", "ATTACH INFO", "SYSTEM INFO")}
    sections, current, body = {}, None, []
    for line in lines:
        if line in marks:
            current = marks[line]
            sections[current] = []
        elif current is None:
            body.append(line)
        else:
            sections[current].append(line)
    return body, {name: "\n".join(value) for name, value in sections.items()}


def parse_stack(lines, problems):
    frames, module = [], None
    for line in lines[:MAX_STACK_LINES]:
        if not line.strip():
            continue
        match = FRAME_LINE.match(line)
        if match:
            if module is None:
                problems.append("call stack: a frame before its module: %s" % line[:80])
                continue
            arguments = [a for a in match.group(3, 4, 5, 6, 7) if a is not None]
            frames.append({"module": module[1], "module_base": module[0],
                           "offset": int(match.group(1), 16),
                           "exception": bool(match.group(2)),
                           "arguments": ", ".join(a.upper() for a in arguments)})
            continue
        match = MODULE_LINE.match(line)
        if match:
            module = (int(match.group(1), 16), match.group(2))
            continue
        match = ADDRESS_LINE.match(line)
        if match:
            frames.append({"module": None, "address": int(match.group(1), 16),
                           "exception": not frames, "arguments": ""})
            continue
        problems.append("call stack: unreadable line: %s" % line[:80])
    if len(lines) > MAX_STACK_LINES:
        problems.append("call stack: more than %d lines, the rest is left out" % MAX_STACK_LINES)
    return frames


def parse_long_description(text):
    """Everything the long description says, and the problems met reading it."""
    problems = []
    body, sections = split_appendix(lines_of(text))
    result = {"process": "", "module": "", "module_date": "", "exception_address": None,
              "description": "", "frames": [], "title": sections.get("TITLE", "").strip("\n"),
              "attach": sections.get("ATTACH INFO"), "inventory": parse_inventory(sections.get("SYSTEM INFO"))}
    separators = [i for i, line in enumerate(body) if line == SEPARATOR]
    if len(separators) < 3:
        problems.append("info.txt: not the layout of a crash description")
        result["description"] = "\n".join(body).strip("\n")
        return result, problems
    for line in body[separators[0] + 1:separators[1]]:
        if line.startswith("Process:"):
            result["process"] = line[8:].strip()
        elif line.startswith("Module:"):
            result["module"] = line[7:].strip()
        elif line.startswith("Date Modified:"):
            result["module_date"] = line[14:].strip()
        elif line.startswith("Exception Addr:"):
            value = line[15:].strip()
            if re.fullmatch(r"[0-9A-Fa-f]{1,8}", value):
                result["exception_address"] = int(value, 16)
    result["description"] = "\n".join(body[separators[1] + 1:separators[2]])
    rest = body[separators[2] + 1:]
    if not rest or rest[0] != "Call Stack:":
        problems.append("info.txt: no call stack")
    else:
        result["frames"] = parse_stack(rest[1:], problems)
    return result, problems


def parse_inventory(text):
    """[(field, text)] of the inventory section: a labelled line starts a field, an unlabelled
    one continues the field before it (the graphics card's memory lines) or is the adapter's
    identification line after the driver."""
    if text is None:
        return []
    fields = []
    for line in text.split("\n"):
        if not line.strip():
            continue
        for field, labels in INVENTORY_LABELS:
            label = next((l for l in labels if line.startswith(l)), None)
            if label:
                fields.append([field, line[len(label):].strip()])
                break
        else:
            if fields and fields[-1][0] == "driver":
                fields.append(["adapter_ids", line.strip()])
            elif fields:
                fields[-1][1] += "\n" + line.strip()
            else:
                fields.append(["other", line.strip()])
    return fields
