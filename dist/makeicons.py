#!/usr/bin/env python3
"""Draws the sizes of the program icon that a desktop's hicolor theme looks for and
src/app/resources does not hold (the window icon's 16, 32, 48 and 256 are installed
from there), with the same drawing. Run it in this folder after changing the
drawing in makeimages.py; the outputs in icons/ are committed."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "src", "app", "resources"))
import makeimages  # noqa: E402

if __name__ == "__main__":
    for size in (24, 64, 128):
        with open(f"icons/padwell-{size}.png", "wb") as out:
            out.write(makeimages.png(makeimages.render(size, makeimages.program_icon)))
