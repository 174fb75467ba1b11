#!/bin/sh
# Checks the 32-bit Windows program: a PE32 console program for Intel 80386
# that needs no DLL beyond Windows' own and carries its version information.
# As built (not stripped) also that its arithmetic runs in SSE2 double
# precision and never in the x87 unit; with --stripped, as packaged, the
# symbols that check needs are gone.
#   check_windows_exe.sh EXE [--stripped]
set -eu
exe=$1
objdump=i686-w64-mingw32-objdump
fail() { echo "FAIL: $*"; exit 1; }

$objdump -f "$exe" | grep -q "file format pei-i386" || fail "not a PE32 i386 executable"
$objdump -p "$exe" | grep -Eq "^Subsystem[[:space:]]+00000003" || fail "not a console program"

dlls=$($objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
for dll in $dlls; do
    case "$dll" in
        kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | ntdll.dll) ;;
        *) fail "needs $dll" ;;
    esac
done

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
echo "PE32 console program for i386, Windows DLLs only ($(echo $dlls)), version $version${arithmetic:-}"
