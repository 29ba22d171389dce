"""Prints, as JSON, what other readers find in cell B2 of files saved by the
table tests, given as csv=PATH, xlsx=PATH, xls=PATH, with the text that was
saved (a JSON list of one text in the file TEXT): python3's csv module,
python3-xlrd, and for .xlsx the cell's stored string as the sheet's XML holds
it ("xlsx_stored"), the characters in it that XML cannot hold or that a parser
would change ("xlsx_illegal"), the text stored by the escape rule
("xlsx_expected"), the stored string decoded by the rule ("xlsx_decoded") and
by the lax reading ("xlsx_lax"), and python3-openpyxl's value, which decodes
no escapes ("xlsx_openpyxl").

The escape rule of .xlsx strings, written anew: characters XML cannot hold
(and CR, which XML reads as LF) as _xHHHH_, the underscore of a literal
_xH_ to _xHHHH_ as _x005F_ (also before a character stored as an escape, since
an escape begins with an underscore). Decoding by the rule replaces every
_xHHHH_ from left to right; a surrogate without its partner becomes U+FFFD.
The lax reading also takes one to three digits (_xD_ for CR).

    python3 readers.py TEXT csv=PATH xlsx=PATH xls=PATH
"""
import csv, json, re, sys, zipfile

text = json.load(open(sys.argv[1], encoding='utf-8'))[0]
files = dict(arg.split('=', 1) for arg in sys.argv[2:])
found = {}

def stored_as_escape(ch):
    return ch in '\x00\ufffe\uffff' or (ord(ch) < 0x20 and ch not in '\t\n')

def stored(text):
    out = []
    for i, ch in enumerate(text):
        if stored_as_escape(ch):
            out.append('_x%04X_' % ord(ch))
        elif ch == '_' and (m := re.match('x([0-9A-Fa-f]{1,4})(.)', text[i + 1:i + 7], re.S)) \
                and (m.group(2) == '_' or stored_as_escape(m.group(2))):
            out.append('_x005F_')
        else:
            out.append(ch)
    return ''.join(out)

def decoded(raw, digits='{4}'):
    units = re.sub('_x([0-9A-Fa-f]%s)_' % digits, lambda m: chr(int(m.group(1), 16)), raw)
    return units.encode('utf-16-le', 'surrogatepass').decode('utf-16-le', 'replace')

if 'csv' in files:
    with open(files['csv'], newline='', encoding='utf-8') as f:
        found['csv'] = list(csv.reader(f))[1][1]
if 'xls' in files:
    import xlrd
    found['xls'] = xlrd.open_workbook(files['xls']).sheet_by_index(0).cell_value(1, 1)
if 'xlsx' in files:
    with zipfile.ZipFile(files['xlsx']) as z:
        xml = z.read('xl/worksheets/sheet1.xml').decode('utf-8')
    m = re.search('<c r="B2" t="inlineStr"><is><t(?: xml:space="preserve")?>(.*?)</t></is></c>', xml, re.S)
    raw = m.group(1) if m else None
    if raw is not None:
        found['xlsx_illegal'] = ['%04X' % ord(c) for c in raw
                                 if c in '\ufffe\uffff\r' or (ord(c) < 0x20 and c not in '\t\n')]
        if '&#' in raw:
            found['xlsx_illegal'].append('character reference')
        raw = raw.replace('&lt;', '<').replace('&gt;', '>').replace('&quot;', '"').replace('&amp;', '&')
        found['xlsx_stored'] = raw
        found['xlsx_decoded'] = decoded(raw)
        found['xlsx_lax'] = decoded(raw, '{1,4}')
    found['xlsx_expected'] = stored(text)
    from openpyxl import load_workbook
    found['xlsx_openpyxl'] = load_workbook(files['xlsx']).worksheets[0]['B2'].value
print(json.dumps(found))
