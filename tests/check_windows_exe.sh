#!/bin/sh
# Checks the 32-bit Windows program: a PE32 console program for Intel 80386
# that runs on Windows XP SP3 and later (it imports only what XP has, asks
# for no later version, and is large-address-aware) and carries its
# version information.
# As built (not stripped) also that its arithmetic runs in SSE2 double
# precision and never in the x87 unit; with --stripped, as packaged, the
# symbols that check needs are gone.
#   check_windows_exe.sh EXE [--stripped]
set -eu
exe=$1
objdump=i686-w64-mingw32-objdump
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/skip.sh"
command -v $objdump >/dev/null || skip "$objdump is not installed (binutils-mingw-w64-i686, by scripts/install-deps)"
[ -f "$exe" ] || skip "$exe has not been built (cmake --workflow --preset windows)"

$objdump -f "$exe" | grep -q "file format pei-i386" || fail "not a PE32 i386 executable"
$objdump -p "$exe" | grep -Eq "^Subsystem[[:space:]]+00000003" || fail "not a console program"

# It runs on Windows XP SP3 and later: every import is one that XP has, the
# versions it asks for are at most XP's (5.1), and it is large-address-aware.
headers=$($objdump -p "$exe")
allowed="$(dirname "$0")/windows_xp_imports.txt"
imports=$(echo "$headers" | awk '/DLL Name:/ {dll = tolower($3)} /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ {print dll " " $3}' | sort -u)
[ -n "$imports" ] || fail "no imports found"
missing=$(echo "$imports" | grep -vxF -f "$allowed" || true)
[ -z "$missing" ] || fail "imports what Windows XP SP3 may not have: $(echo $missing)"
dlls=$(echo "$imports" | cut -d' ' -f1 | sort -u)
version() { echo "$headers" | awk -v f="$1" '$1 == f {print $2}'; }
for field in OSystemVersion SubsystemVersion; do
    major=$(version "Major$field")
    minor=$(version "Minor$field")
    [ -n "$major" ] && [ -n "$minor" ] || fail "no $field in the header"
    [ "$major" -lt 5 ] || { [ "$major" -eq 5 ] && [ "$minor" -le 1 ]; } ||
        fail "$field $major.$minor is beyond Windows XP (5.1)"
done
characteristics=$(echo "$headers" | awk '$1 == "Characteristics" {print $2; exit}')
[ $((characteristics & 0x20)) -ne 0 ] || fail "not large-address-aware (characteristics $characteristics)"

# VERSIONINFO: its keys and values are UTF-16 strings in the .rsrc section.
$objdump -h "$exe" | grep -q "\.rsrc" || fail "no resource section"
strings -el "$exe" >"${TMPDIR:-/tmp}/typea-pe32-strings.$$"
for key in VS_VERSION_INFO FileDescription ProductName FileVersion ProductVersion OriginalFilename typea.exe; do
    grep -qx "$key" "${TMPDIR:-/tmp}/typea-pe32-strings.$$" || fail "no $key in the version information"
done
version=$(sed -n '/^ProductVersion$/{n;p}' "${TMPDIR:-/tmp}/typea-pe32-strings.$$")
rm -f "${TMPDIR:-/tmp}/typea-pe32-strings.$$"
[ -n "$version" ] || fail "no product version"

if [ "${2:-}" != --stripped ]; then
    $objdump -d -C "$exe" >"${TMPDIR:-/tmp}/typea-pe32.$$"
    trap 'rm -f "${TMPDIR:-/tmp}/typea-pe32.$$"' EXIT
    for function in mean_of type_a_uncertainty; do
        body=$(awk -v f="<$function(" 'index($0, f) && /^[0-9a-f]+ </ {p = 1; next} /^[0-9a-f]+ </ {p = 0} p' \
            "${TMPDIR:-/tmp}/typea-pe32.$$")
        [ -n "$body" ] || fail "$function not found"
        echo "$body" | grep -Eq "(addsd|divsd)" || fail "$function does not use SSE2"
        # fldl only hands the result back as the 32-bit calling convention asks.
        if echo "$body" | grep -Eq "[[:space:]]f(add|sub|mul|div|sqrt|ild)"; then
            fail "$function computes in the x87 unit"
        fi
    done
    arithmetic=", SSE2 arithmetic"
fi
echo "PE32 console program for i386, Windows XP SP3 and later ($(echo $dlls), $(echo "$imports" | wc -l) functions), large-address-aware, version $version${arithmetic:-}"
