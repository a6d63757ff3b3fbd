# Usage: /usr/bin/python3 compare_with_calc.py tst_formula.cpp <scratch folder>  (openpyxl, soffice)
# Writes every evaluates() case of tst_formula.cpp into a workbook of its own (formula in
# A2 of Sheet1, or K2 when the inputs use A2), has LibreOffice Calc calculate and save them
# as CSV, and prints the cases where Calc's value differs from the expectation.
import re, sys, os, subprocess, glob, csv
import openpyxl
from openpyxl.workbook.defined_name import DefinedName

src = open(sys.argv[1], encoding='utf8').read()
out = sys.argv[2]
def unc(s):  # C++ string literal body -> text
    return bytes(s, 'utf8').decode('unicode_escape').encode('latin1').decode('utf8')
lit = r'"((?:[^"\\]|\\.)*)"'
cases = []
named = {}
for m in re.finditer(r'const QStringList (\w+) = \{(.*?)\};', src, re.S):
    named[m.group(1)] = [unc(x) for x in re.findall(lit, m.group(2))]
# Rows are laid out by clang-format: any argument may start on a line of its own.
sep = r'\s*,\s*'
for m in re.finditer(r'row\(\s*' + lit + sep + lit + sep + r'(\{[^{}]*?\}|none|\w+|QStringList\(\w+\) << "[^)]*?")' + sep + lit + sep + lit + r'\s*\);', src, re.S):
    name, formula, cells, expected, shown = m.groups()
    if cells == 'none': cl = []
    elif cells.startswith('{'): cl = [unc(x) for x in re.findall(lit, cells)]
    elif cells.startswith('QStringList('):
        base = re.match(r'QStringList\((\w+)\)', cells).group(1)
        cl = named[base] + [unc(x) for x in re.findall(lit, cells.split('<<',1)[1])]
    else: cl = named[cells]
    cases.append((unc(name), unc(formula), cl, unc(expected)))
os.makedirs(out, exist_ok=True)
for f in glob.glob(out + '/*'): os.remove(f)
index = {}
for i, (name, formula, cells, expected) in enumerate(cases):
    wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Sheet1'
    sheets = {'Sheet1': ws, 'Data': wb.create_sheet('Data'), "It's": wb.create_sheet("It's")}
    used = set()
    for c in cells:
        m = re.match(r"^(?:([\w']+)!)?([A-Z]+[0-9]+)=(.*)$", c)
        sh, ref, v = m.groups()
        sh = sh or 'Sheet1'
        if sh == 'Sheet1': used.add(ref)
        if v.startswith('"'): val = v[1:-1]
        elif v in ('TRUE', 'FALSE'): val = v == 'TRUE'
        elif v.startswith('#'): val = '=' + ({'#N/A': 'NA()'}.get(v) or {'#DIV/0!': '1/0', '#VALUE!': '"a"+1', '#REF!': 'INDIRECT("zz")', '#NUM!': 'SQRT(-1)'}[v])
        else: val = float(v)
        sheets[sh][ref] = val
        if isinstance(val, str) and not val.startswith('='): sheets[sh][ref].data_type = 's'
    target = 'K2' if 'A2' in used else 'A2'
    lo = re.sub(r'(?<![.\w])(XOR|IFNA|CONCAT|TEXTJOIN|MAXIFS|MINIFS|DAYS)\(', r'_xlfn.\1(', formula)
    ws[target] = '=' + lo
    wb.defined_names.append(DefinedName('Rates', attr_text="Data!$A$1:$A$3"))
    wb.defined_names.append(DefinedName('Total', attr_text="Sheet1!$B$1"))
    wb.defined_names.append(DefinedName('Both', attr_text="(Sheet1!$A$1,Sheet1!$B$2)"))
    wb.save(f'{out}/c{i:03d}.xlsx')
    index[i] = (name, formula, expected, target)
files = sorted(glob.glob(out + '/c*.xlsx'))
for k in range(0, len(files), 40):
    subprocess.run(['soffice', '--headless', '--convert-to', 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false',
                    '--outdir', out] + files[k:k+40], check=True, capture_output=True)
col = {'A2': (1, 0), 'K2': (1, 10)}
bad = 0
for i, (name, formula, expected, target) in index.items():
    if not os.path.exists(f'{out}/c{i:03d}.csv'):
        print('no result for', name); continue
    rows = list(csv.reader(open(f'{out}/c{i:03d}.csv', encoding='utf8')))
    r, c = col[target]
    got = rows[r][c] if r < len(rows) and c < len(rows[r]) else ''
    exp = expected[1:-1] if expected.startswith('"') else expected
    ok = got == exp
    if not ok:
        try: ok = abs(float(got) - float(exp)) <= 1e-12 * max(1, abs(float(exp)))
        except ValueError: pass
    if not ok:
        bad += 1
        print(f'{name!r:45} {formula!r:60} expected {exp[:30]!r:25} Calc {got[:30]!r}' + (' (at K2)' if target == 'K2' else ''))
print(len(index), 'cases,', bad, 'differ')
