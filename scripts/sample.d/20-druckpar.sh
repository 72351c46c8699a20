#!/usr/bin/env bash
# Printer and form parameter files of the sample installation in konf[9]
# (ZORVI/NETZUSER): "DRUCKPAR.NEU" (ten printer records of 3197 bytes) and
# "FORMULAR.DAT" (ten form records of 4052 bytes), written byte by byte.
set -euo pipefail
dest=${1:?installation folder}
dir="$dest/ZORVI/NETZUSER"
mkdir -p "$dir"

# put FILE OFFSET PRINTF-FORMAT [ARGS...]: bytes at an offset, file kept.
put() {
  local file=$1 off=$2; shift 2
  # shellcheck disable=SC2059
  printf "$@" | dd of="$file" bs=1 seek="$off" conv=notrunc status=none
}
# sstr FILE OFFSET TEXT: a short string (length byte, then the text).
sstr() {
  put "$1" "$2" "\\$(printf '%03o' "${#3}")%s" "$3"
}
# ctrl FILE OFFSET PRINTF-ESCAPES LENGTH: a short string of control bytes.
ctrl() {
  put "$1" "$2" "\\$(printf '%03o' "$4")$3"
}
# font FILE BASE N WEIGHT FACE SIZE: font n of a printer record (LOGFONT
# at 271, size at 1057).
font() {
  local f=$1 base=$2 n=$3 weight=$4 face=$5 size=$6
  local off=$((base + 271 + 50 * (n - 1)))
  put "$f" $((off + 8)) "\\$(printf '%03o' $((weight & 255)))\\$(printf '%03o' $((weight >> 8)))"
  put "$f" "$((off + 18))" '%s' "$face"
  put "$f" $((base + 1057 + 2 * (n - 1))) "\\$(printf '%03o' "$size")\\000"
}

# ---------------------------------------------------------------- printers
neu="$dir/DRUCKPAR.NEU.tmp"
head -c $((10 * 3197)) /dev/zero > "$neu"
printer() { # NR NAME DEVICE PORT
  local base=$((($1 - 1) * 3197))
  sstr "$neu" $base "$2"
  sstr "$neu" $((base + 21)) "$3"
  sstr "$neu" $((base + 102)) "winspool"
  sstr "$neu" $((base + 183)) "$4"
  put "$neu" $((base + 264)) '\216\231\232\204\224\201\341'   # the DOS codes of the umlauts
  font "$neu" $base 1 400 "Courier New" 10
  font "$neu" $base 2 700 "Courier New" 14
  font "$neu" $base 3 400 "Courier New" 7
  font "$neu" $base 4 400 "Courier New" 10
  put "$neu" $((base + 271 + 150 + 11)) '\001'                 # font 4 underlined
  font "$neu" $base 5 700 "Courier New" 10
  ctrl "$neu" $((base + 1093)) '\033@' 2       # base font on
  ctrl "$neu" $((base + 1255)) '\016' 1        # wide on
  ctrl "$neu" $((base + 1336)) '\024' 1
  ctrl "$neu" $((base + 1417)) '\017' 1        # condensed on
  ctrl "$neu" $((base + 1498)) '\022' 1
  ctrl "$neu" $((base + 1579)) '\033-\001' 3   # underline on
  ctrl "$neu" $((base + 1660)) '\033-\000' 3
  ctrl "$neu" $((base + 1741)) '\033E' 2       # bold on
  ctrl "$neu" $((base + 1822)) '\033F' 2
  put "$neu" $((base + 2065)) '\201\000\000\000\000\100'   # top margin 1.5 cm
  put "$neu" $((base + 2071)) '\201\000\000\000\000\100'   # bottom margin 1.5 cm
  put "$neu" $((base + 2077)) '\202\000\000\000\000\000'   # left margin 2.0 cm
  put "$neu" $((base + 2089)) '\003\002\000\000\110\001\000'  # 3 top, 2 bottom lines, 72 lines, form feed
}
printer 1 "Listendrucker" "PDF" "LPT1:"
printer 2 "Laserdrucker" "PDF" "LPT1:"
printer 3 "Nadeldrucker" "Nadel" "LPT2:"
for nr in 4 5 6 7; do sstr "$neu" $(((nr - 1) * 3197)) "Drucker $nr"; done
sstr "$neu" $((7 * 3197)) "Datei"
put "$neu" $((7 * 3197 + 264)) '\216\231\232\204\224\201\341'
sstr "$neu" $((7 * 3197 + 2096)) 'C:\ZORVI\TEMP\AUSGABE.TXT'
sstr "$neu" $((8 * 3197)) "Bildschirm"
sstr "$neu" $((9 * 3197)) "Vorschau"
mv "$neu" "$dir/DRUCKPAR.NEU"

# ---------------------------------------------------------------- forms
form="$dir/FORMULAR.DAT.tmp"
head -c $((10 * 4052)) /dev/zero > "$form"
formular() { # NR NAME PRINTER
  local base=$((($1 - 1) * 4052))
  sstr "$form" $base "$2"
  put "$form" $((base + 21)) "\\$(printf '%03o' "$3")"
  put "$form" $((base + 3133)) '\001'          # text range from line 1
  put "$form" $((base + 2436)) '\074'          # ... to line 60
}
formular 1 "Liste" 1
formular 2 "Rechnung" 2
formular 3 "Angebot" 2
formular 4 "Lieferschein" 3
mv "$form" "$dir/FORMULAR.DAT"
