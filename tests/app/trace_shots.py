#!/usr/bin/env python3
"""Reads screenshots of scope for the Xvfb tests: where the 500 x 256 display lies, and the rising
edges of one channel's square wave drawn on it (columns where the trace goes from low to high)."""
import subprocess
import sys

WIDTH, HEIGHT = 500, 256
COLOURS = {"A": (0x00, 0xFF, 0x00), "B": (0xFF, 0xFF, 0x00)}


def load(path):
    """The picture as (width, height, bytes of RGB), read in one conversion to binary PPM."""
    ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True,
                         check=True).stdout
    # Header: "P6", width, height, maximum, each followed by one white-space byte.
    fields, at = [], 0
    while len(fields) < 4:
        end = at
        while ppm[end:end + 1].isspace() is False and end < len(ppm):
            end += 1
        fields.append(ppm[at:end])
        at = end + 1
    return int(fields[1]), int(fields[2]), ppm[at:]


def pixel(picture, x, y):
    w, _, data = picture
    i = (y * w + x) * 3
    return data[i], data[i + 1], data[i + 2]


def display_origin(picture):
    """Top-left corner of the display, the first place from the top left where a long run of
    black begins both downwards and to the right."""
    w, h, _ = picture
    black = lambda x, y: pixel(picture, x, y) == (0, 0, 0)

    def mostly_black(points):
        points = list(points)
        return sum(black(x, y) for x, y in points) >= 0.9 * len(points)

    for y in range(1, h - HEIGHT):
        for x in range(1, w - WIDTH):
            if (black(x, y) and not black(x - 1, y) and not black(x, y - 1)
                    and mostly_black((x + i, y + 1) for i in range(1, 200, 3))
                    and mostly_black((x + 1, y + j) for j in range(1, 200, 3))):
                return x, y
    return None


def rising_edges(picture, origin, channel):
    """Columns of the display where the channel's trace rises from its low to its high level."""
    w, _, data = picture
    colour = bytes(COLOURS[channel])
    ox, oy = origin
    sums = [0] * WIDTH
    counts = [0] * WIDTH
    for y in range(HEIGHT):
        start = ((oy + y) * w + ox) * 3
        row = data[start:start + WIDTH * 3]
        at = row.find(colour)
        while at >= 0:
            if at % 3 == 0:
                sums[at // 3] += y
                counts[at // 3] += 1
            at = row.find(colour, at + 1)
    means = [sums[x] / counts[x] if counts[x] else None for x in range(WIDTH)]
    known = sorted(m for m in means if m is not None)
    if not known:
        return []
    # The two levels from the bulk of the columns: a few stray columns do not move them.
    middle = (known[len(known) // 10] + known[len(known) * 9 // 10]) / 2
    edges = []
    # A trace that is high from the first column rose at the left edge.
    high = False
    for x, m in enumerate(means):
        if m is None:
            continue
        now = m < middle  # rows grow downwards: high values are small rows
        if now and not high:
            edges.append(x)
        high = now
    return edges


def main():
    """origin PICTURE: the display's corner; edges PICTURE CHANNEL [X Y]: the rising edges, with
    the display's corner given or found."""
    command, path = sys.argv[1], sys.argv[2]
    picture = load(path)
    if command == "edges" and len(sys.argv) == 6:
        origin = (int(sys.argv[4]), int(sys.argv[5]))
    else:
        origin = display_origin(picture)
    if origin is None:
        print("none")
        return
    if command == "origin":
        print(f"{origin[0]} {origin[1]}")
    elif command == "edges":
        print(" ".join(str(x) for x in rising_edges(picture, origin, sys.argv[3])))


if __name__ == "__main__":
    main()
