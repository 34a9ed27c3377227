#!/usr/bin/python3
"""Renders the designers' reference (docs/*.md) to HTML pages for the release.

usage: render-docs.py SOURCE_FOLDER OUTPUT_FOLDER [EXTRA.md ...]

Every heading gets an id: its text with spaces as "-" and the case kept, so the
section of "KQFile-File_Exist" is #KQFile-File_Exist. Links to another page's
.md become .html, so the pages link to each other inside the release.
"""
import html
import os
import re
import sys

import markdown  # Debian's python3-markdown

LINK = re.compile(r'(href="(?![a-z]+:)[^"#]*?)\.md(#[^"]*)?"')


def heading_id(text, separator):
    text = re.sub(r"<[^>]+>", "", html.unescape(text))
    text = re.sub(r"[^\w\s.-]", "", text).strip()
    return re.sub(r"\s+", separator, text)


def render(source, target):
    with open(source, encoding="utf-8") as f:
        text = f.read()
    body = markdown.markdown(
        text,
        extensions=["tables", "fenced_code", "toc"],
        extension_configs={"toc": {"slugify": heading_id, "permalink": False}},
        output_format="html5",
    )
    body = LINK.sub(lambda m: m.group(1) + ".html" + (m.group(2) or "") + '"', body)
    title = re.search(r"^# (.+)$", text, re.M)
    title = html.escape(title.group(1) if title else os.path.basename(source))
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write(
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            f"<title>{title}</title>\n<style>\n"
            "body{font-family:Segoe UI,Tahoma,sans-serif;max-width:60em;margin:2em auto;padding:0 1em;line-height:1.45}\n"
            "code,pre{font-family:Consolas,monospace;background:#f3f3f3}pre{padding:.6em;overflow-x:auto}\n"
            "table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:.2em .5em;vertical-align:top}\n"
            "h2{border-top:1px solid #ccc;padding-top:.6em}\n"
            "</style>\n</head>\n<body>\n"
            f"{body}\n</body>\n</html>\n"
        )


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    source, output = argv[1], argv[2]
    os.makedirs(output, exist_ok=True)
    pages = [os.path.join(source, n) for n in sorted(os.listdir(source)) if n.endswith(".md")]
    for page in pages + argv[3:]:
        name = os.path.splitext(os.path.basename(page))[0] + ".html"
        render(page, os.path.join(output, name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
