"""A second, independent reader of the engine's outputs: openpyxl.

Reads lines "ORIGINAL<TAB>OUTPUT" from stdin and prints "ORIGINAL<TAB>reason" for
every output that openpyxl no longer opens although it opened the original.
"""
import multiprocessing
import sys
import warnings


def failure(path):
    import openpyxl

    warnings.simplefilter("ignore")
    try:
        openpyxl.load_workbook(path).close()
        return None
    except Exception as error:  # every reason a reader gives up
        return f"{type(error).__name__}: {error}"


def regression(pair):
    original, output = pair
    if failure(original) is not None:
        return None
    reason = failure(output)
    return None if reason is None else f"{original}\t{reason}"


if __name__ == "__main__":
    import openpyxl  # noqa: F401  (fails here, once, when it is not installed)

    pairs = [line.rstrip("\n").split("\t") for line in sys.stdin if line.strip()]
    with multiprocessing.Pool() as pool:
        for found in pool.imap(regression, pairs, chunksize=4):
            if found:
                print(found, flush=True)
