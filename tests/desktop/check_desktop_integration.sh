#!/usr/bin/env bash
# The files that tie the program into a Linux desktop: the launcher must be valid, and a file
# manager must see the files the readers accept as types the launcher offers to open. The
# AppStream metadata must be valid and offer the launcher's types, the manual page must format
# without a warning and name every option of --help, and (given a build folder) the install
# step must put each file where the desktop looks for it.
# The MIME package is merged with the system's database in a private folder, as
# update-mime-database does after an install, and files are typed there the way GLib's file
# managers type them (by name, else by content).
set -euo pipefail

root=${1:?usage: check_desktop_integration.sh <source folder> [build folder]}
build=${2:-}
data=$root/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

desktop-file-validate "$data/vantorel.desktop" || fail "desktop-file-validate rejects data/vantorel.desktop"

system_packages=
IFS=: read -r -a data_dirs <<<"${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
for dir in "${data_dirs[@]}"; do
    if [ -f "$dir/mime/packages/freedesktop.org.xml" ]; then
        system_packages=$dir/mime/packages
        break
    fi
done
[ -n "$system_packages" ] || { echo "FAIL: no shared MIME database (package shared-mime-info)" >&2; exit 1; }

mkdir -p "$work/share/mime/packages" "$work/home" "$work/files"
cp "$system_packages"/*.xml "$data/vantorel-mime.xml" "$work/share/mime/packages/"
export XDG_DATA_HOME=$work/home XDG_DATA_DIRS=$work/share
# update-mime-database exits 0 even when it skips a package it cannot parse; it tells only on
# standard error.
if ! update-mime-database "$work/share/mime" 2>"$work/update.err" || [ -s "$work/update.err" ]; then
    cat "$work/update.err" >&2
    fail "update-mime-database does not take data/vantorel-mime.xml cleanly"
fi

offered=$(sed -n 's/^MimeType=//p' "$data/vantorel.desktop" | tr ';' '\n' | sed '/^$/d')
[ -n "$offered" ] || fail "the launcher offers no MIME type"
for type in $offered; do
    grep -qxF "$type" "$work/share/mime/types" || fail "the launcher offers $type, which no MIME package declares"
done

# Files that are not copies of a fixture: a QIF download with a byte-order mark before its
# header, and a picture in QuickTime's image format, which also ends in .qif and keeps its type.
printf '\357\273\277' | cat - "$root/examples/checking.qif" >"$work/files/bom-download"
printf '\0\0\0\020idat\001\002\003' >"$work/files/picture.qif"

# source (- for a file made above) | name given | expected type | the program reads it
cases="
examples/checking.qif                   | checking.qif  | application/x-qw         | yes
examples/checking.qif                   | export.qmtf   | application/x-qw         | yes
examples/checking.qif                   | qif-download  | application/x-qw         | yes
-                                       | bom-download  | application/x-qw         | yes
tests/data/qif_no_header.qif            | no-header.qif | application/x-qw         | yes
examples/creditcard.ofx                 | creditcard.ofx| application/x-ofx        | yes
examples/creditcard.ofx                 | statement.aso | application/x-ofx        | yes
examples/creditcard.ofx                 | sgml-download | application/x-ofx        | yes
tests/data/ofx_orphan_statement_end.ofx | no-header     | application/x-ofx        | yes
examples/brokerage.qfx                  | xml-download  | application/x-ofx        | yes
examples/brokerage.qfx                  | brokerage.qfx | application/vnd.intu.qfx | yes
examples/creditcard.ofx                 | bank.qbo      | application/vnd.intu.qbo | yes
tests/data/ofx_old_form.ofc             | old.ofc       | application/x-ofc        | yes
tests/data/ofx_old_form.ofc             | ofc-download  | application/x-ofc        | yes
examples/giro-export.csv                | giro.csv      | text/csv                 | yes
examples/giro-export.csv                | giro.tsv      | text/tab-separated-values| yes
-                                       | picture.qif   | image/x-quicktime        | no
"
while IFS='|' read -r source name expected reads; do
    source=$(echo "$source" | xargs)
    name=$(echo "$name" | xargs)
    expected=$(echo "$expected" | xargs)
    reads=$(echo "$reads" | xargs)
    [ -n "$name" ] || continue
    [ "$source" = - ] || cp "$root/$source" "$work/files/$name"
    got=$(gio info -a standard::content-type "$work/files/$name" | sed -n 's/^ *standard::content-type: //p')
    [ "$got" = "$expected" ] || fail "$name (from $source) is typed $got, expected $expected"
    if [ "$reads" = yes ] && ! grep -qxF "$expected" <<<"$offered"; then
        fail "$name is a file the program reads, but the launcher does not offer $expected"
    fi
done <<<"$cases"

metainfo=$data/org.vantorel.Vantorel.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$work/appstream.out" 2>&1 || {
    cat "$work/appstream.out" >&2
    fail "appstreamcli rejects data/org.vantorel.Vantorel.metainfo.xml"
}
grep -qF '<launchable type="desktop-id">vantorel.desktop</launchable>' "$metainfo" ||
    fail "the AppStream metadata does not launch vantorel.desktop"
described=$(sed -n 's|^ *<mediatype>\(.*\)</mediatype>|\1|p' "$metainfo" | sort)
[ "$described" = "$(sort <<<"$offered")" ] ||
    fail "the AppStream metadata provides other types than the launcher offers: $(echo $described)"

manual=$data/vantorel.1
# groff warns on standard error (with -ww every warning) and still exits 0.
if ! LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$manual" 2>"$work/groff.err" || [ -s "$work/groff.err" ]; then
    cat "$work/groff.err" >&2
    fail "groff does not format data/vantorel.1 cleanly"
fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES; do
    grep -qxE "\.SH \"?$section\"?" "$manual" || fail "the manual page has no section $section"
done
options=$(grep -oE '^ *"  --[a-z-]+' "$root/src/app/command_line.cpp" | sed 's/^ *"  //')
[ -n "$options" ] || fail "no option found in the usage text of src/app/command_line.cpp"
for option in $options; do
    grep -qF "${option//-/\\-}" "$manual" || fail "the manual page does not describe $option"
done

if [ -n "$build" ]; then
    cmake --install "$build" --prefix "$work/prefix" >"$work/install.out" 2>&1 || {
        cat "$work/install.out" >&2
        fail "the install step failed"
    }
    for installed in share/applications/vantorel.desktop share/man/man1/vantorel.1 \
        share/metainfo/org.vantorel.Vantorel.metainfo.xml share/mime/packages/vantorel.xml; do
        [ -f "$work/prefix/$installed" ] || fail "the install step does not put $installed"
    done
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "desktop integration: launcher, metadata and manual page valid, every offered type declared, every case typed as expected"
