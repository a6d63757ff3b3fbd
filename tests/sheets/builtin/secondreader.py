"""A second, independent reader of the engine's outputs: openpyxl.

Reads lines "ORIGINAL<TAB>OUTPUT" from stdin and prints "ORIGINAL<TAB>reason" for
every output that openpyxl no longer opens although it opened the original.
"""
import sys
import warnings

import openpyxl

warnings.simplefilter("ignore")


def failure(path):
    try:
        openpyxl.load_workbook(path).close()
        return None
    except Exception as error:  # every reason a reader gives up
        return f"{type(error).__name__}: {error}"


for line in sys.stdin:
    original, output = line.rstrip("\n").split("\t")
    if failure(original) is None:
        reason = failure(output)
        if reason is not None:
            print(f"{original}\t{reason}", flush=True)
