#!/usr/bin/env python3
"""Writes the manual page borderlux-cli.1 from the program's own --help and --version, so the
page lists exactly the steps and options of the build it is installed with.

Usage: cli_man_page.py BORDERLUX_CLI OUTPUT
"""
import os
import re
import subprocess
import sys


def troff(text):
    """Text as troff: backslashes and hyphens escaped, no line starting with a control char."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return text


def line(text):
    text = troff(text)
    return "\\&" + text if text[:1] in (".", "'") else text


def option_entries(lines):
    """Pairs (synopsis, description) of an indented option list as --help prints it: a
    synopsis and its description in one line, separated by two or more spaces, or a long
    synopsis alone with its description on the lines below."""
    entries = []
    for raw in lines:
        if not raw.strip():
            continue
        text = raw.strip()
        indent = len(raw) - len(raw.lstrip())
        if text.startswith("-") and indent <= 2:
            parts = re.split(r"\s{2,}", text, maxsplit=1)
            entries.append([parts[0], parts[1] if len(parts) > 1 else ""])
        elif entries:
            entries[-1][1] = (entries[-1][1] + " " + text).strip()
    return entries


def synopsis_markup(synopsis):
    """--resample W H FILTER: the option bold, its parameters italic."""
    words = synopsis.split()
    out = ["\\fB" + troff(words[0]) + "\\fR"]
    for w in words[1:]:
        out.append("\\fB" + troff(w) + "\\fR" if w.startswith("-") else "\\fI" + troff(w) + "\\fR")
    return " ".join(out)


def main():
    cli, output = sys.argv[1], sys.argv[2]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    help_text = subprocess.run([cli, "--help"], check=True, capture_output=True, text=True,
                               env=env).stdout
    version = subprocess.run([cli, "--version"], check=True, capture_output=True, text=True,
                             env=env).stdout.strip()

    # --help: usage lines, a description, then sections headed "Name:" at the left margin.
    usage, description, sections, current = [], [], {}, None
    for raw in help_text.splitlines():
        heading = re.fullmatch(r"([A-Z][A-Za-z ]*):", raw.strip()) if raw[:1] not in (" ",) else None
        if heading and not raw.startswith(" "):
            current = heading.group(1)
            sections[current] = []
        elif current:
            sections[current].append(raw)
        elif raw.startswith("Usage:") or (usage and raw.startswith("       ") and not description):
            usage.append(raw.replace("Usage:", "", 1).strip())
        elif raw.strip() or description:
            description.append(raw)

    page = [
        '.TH BORDERLUX\\-CLI 1 "" "%s" "User Commands"' % troff(version),
        ".SH NAME",
        "borderlux\\-cli \\- frame and edit photos from the command line",
        ".SH SYNOPSIS",
    ]
    for u in usage:
        words = u.split()
        page.append(".br")
        page.append(synopsis_markup(" ".join(words[1:])).join(["\\fBborderlux\\-cli\\fR ", ""]))
    page.append(".SH DESCRIPTION")
    paragraph = []
    for raw in description + [""]:
        if raw.strip():
            paragraph.append(line(raw.strip()))
        elif paragraph:
            page.append(".PP")
            page.extend(paragraph)
            paragraph = []
    for name, title in (("Options", "OPTIONS"), ("Steps", "STEPS")):
        if name not in sections:
            continue
        page.append(".SH " + title)
        if name == "Steps":
            page.append("Steps run in the order given, each on the result of the one before.")
        for synopsis, text in option_entries(sections[name]):
            page.append(".TP")
            page.append(synopsis_markup(synopsis))
            page.append(line(text))
    page += [
        ".SH EXAMPLES",
        "Frame one photo with a frame of the library installed beside the program:",
        ".PP",
        ".nf",
        ".RS",
        "borderlux\\-cli holiday.jpg \\-\\-apply /usr/lib/borderlux/frames/free/a001.png framed.jpg",
        ".RE",
        ".fi",
        ".PP",
        "Frame every photo of a folder, two at a time, into the folder",
        ".IR framed :",
        ".PP",
        ".nf",
        ".RS",
        "borderlux\\-cli \\-\\-out\\-dir framed \\-\\-jobs 2 \\e",
        "    \\-\\-apply /usr/lib/borderlux/frames/free/a001.png ~/Pictures/*.jpg",
        ".RE",
        ".fi",
        ".SH EXIT STATUS",
        "0 when every photo was written; 1 when a photo could not be read, processed or",
        "written; 2 for arguments that cannot be used; 130 for a batch stopped by Ctrl+C.",
        ".SH ENVIRONMENT",
        ".TP",
        ".B BORDERLUX_THREADS",
        "Threads used inside one photo's operations (default: the cores, at most 4).",
        ".SH FILES",
        ".TP",
        ".I /usr/lib/borderlux/",
        "The program folder with the frame and stamp library",
        "(\\fIframes/\\fR, \\fIstamps/\\fR), the manual \\fIhelp.html\\fR and a sample photo;",
        "below another prefix when installed elsewhere.",
        ".SH SEE ALSO",
        ".BR borderlux (1)",
        "and the manual",
        ".IR help.html",
        "in the program folder.",
    ]
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(page) + "\n")


if __name__ == "__main__":
    main()
