#!/usr/bin/env bash
# Converts every QIF/OFX-family file under a folder with the quiet command line and
# checks each output with libofx's ofxdump. Prints one line per input and a summary.
#
#   scripts/convert-corpus.sh <folder> [vantorel binary] [output folder]
set -uo pipefail

src=${1:?usage: convert-corpus.sh <folder> [vantorel binary] [output folder]}
root=$(cd "$(dirname "$0")/.." && pwd)
exe=${2:-$root/build/release/vantorel}
out=${3:-$(mktemp -d)}
mkdir -p "$out"
export XDG_CONFIG_HOME="$out/.config"

total=0 converted=0 failed=0 unreadable=0 written_txns=0 dumped_txns=0 crashed=0
printf '%-70s %4s %6s %6s %s\n' input exit writ dumped ofxdump
while IFS= read -r -d '' input; do
  case "${input,,}" in
    *.qif|*.qmtf|*.ofx|*.qfx|*.ofc|*.qbo|*.aso|*.xml|*.sgml|*.txt) ;;
    *) continue ;;
  esac
  total=$((total + 1))
  rel=${input#"$src"/}
  target="$out/$(echo "$rel" | tr '/ ' '__').ofx"
  timeout 60 "$exe" "$input" "$target" >/dev/null 2>"$target.err"
  rc=$?
  [ $rc -ge 124 ] && crashed=$((crashed + 1))
  if [ $rc -ne 0 ] || [ ! -f "$target" ]; then
    failed=$((failed + 1))
    printf '%-70.70s %4s %6s %6s %s\n' "$rel" "$rc" - - "not written: $(head -c 80 "$target.err" | tr '\n' ' ')"
    continue
  fi
  converted=$((converted + 1))
  written=$(grep -c '<STMTTRN>\|<INVBUY>\|<INVSELL>\|<INCOME>\|<INVEXPENSE>\|<REINVEST>\|<TRANSFER>' "$target")
  dump=$(timeout 60 ofxdump "$target" 2>"$target.dump.err")
  dumped=$(grep -c '^ofx_proc_transaction' <<<"$dump")
  errors=$(grep -c 'LibOFX ERROR' "$target.dump.err")
  verdict=ok
  if [ "$errors" -gt 0 ]; then
    verdict="$errors errors: $(grep -m1 'LibOFX ERROR' "$target.dump.err" | cut -c1-60)"
    unreadable=$((unreadable + 1))
  elif [ "$dumped" -ne "$written" ]; then
    verdict="count differs"
    unreadable=$((unreadable + 1))
  fi
  written_txns=$((written_txns + written))
  dumped_txns=$((dumped_txns + dumped))
  printf '%-70.70s %4s %6s %6s %s\n' "$rel" "$rc" "$written" "$dumped" "$verdict"
done < <(find "$src" -type f -print0 | sort -z)

echo
echo "inputs: $total, converted: $converted, not converted: $failed (crashes/timeouts: $crashed)"
echo "transactions written: $written_txns, read back by ofxdump: $dumped_txns, outputs with ofxdump errors or count differences: $unreadable"
echo "outputs in $out"
[ "$crashed" -eq 0 ]
