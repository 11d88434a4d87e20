#!/usr/bin/env python3
"""Regroups and sorts the #include blocks of the tree's C++ files with clang-format.

Only the lines of include blocks are handed to clang-format, so the rest of each
file keeps its layout. A source file's own header stays first on its own: this
clang-format recognises a main header only in quotes, the tree writes it in
angle brackets.
"""
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def include_ranges(lines, own):
    """Runs of include and blank lines that begin and end with an include (1-based)."""
    ranges = []
    start = end = None
    for number, line in enumerate(lines, 1):
        if number == own:
            if start is not None:
                ranges.append((start, end))
            start = end = None
            continue
        if INCLUDE.match(line):
            if start is None:
                start = number
            end = number
        elif line.strip() == '' and start is not None:
            continue
        else:
            if start is not None:
                ranges.append((start, end))
            start = end = None
    if start is not None:
        ranges.append((start, end))
    return ranges


def own_header_line(path, lines):
    stem = os.path.splitext(os.path.basename(path))[0]
    for number, line in enumerate(lines, 1):
        match = INCLUDE.match(line)
        if match:
            name = os.path.splitext(os.path.basename(match.group(1)))[0]
            return number if name == stem and path.endswith('.cpp') else None
    return None


def format_file(path, style):
    with open(path, encoding='utf-8') as handle:
        text = original = handle.read()
    lines = text.split('\n')
    own = own_header_line(path, lines)
    ranges = include_ranges(lines, own)
    own_name = INCLUDE.match(lines[own - 1]).group(1) if own else None
    own_angled = own is not None and '<' in lines[own - 1]
    if not ranges and own is None:
        return False
    if own_angled:
        # Quoted for clang-format, which then keeps it first in a block of its own.
        lines[own - 1] = re.sub(r'<([^>]+)>', r'"\1"', lines[own - 1], count=1)
        ranges = include_ranges(lines, None)
        text = '\n'.join(lines)
    args = ['clang-format', '--style=file:' + style, '--assume-filename=' + path]
    args += ['--lines=%d:%d' % r for r in ranges]
    result = subprocess.run(args, input=text, capture_output=True, text=True, check=True)
    formatted = result.stdout
    if own_angled:
        formatted = formatted.replace('"%s"' % own_name, '<%s>' % own_name, 1)
    if formatted != original:
        with open(path, 'w', encoding='utf-8') as handle:
            handle.write(formatted)
        return True
    return False


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else '.'
    style = os.path.join(root, '.clang-format')
    files = subprocess.run(['git', '-C', root, 'ls-files', '*.cpp', '*.h'],
                           capture_output=True, text=True, check=True).stdout.split()
    changed = sum(format_file(os.path.join(root, f), style) for f in files)
    print('%d von %d Dateien geändert' % (changed, len(files)))


if __name__ == '__main__':
    main()
