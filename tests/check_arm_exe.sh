#!/bin/sh
# Checks an ARM Linux program as built: an executable for that architecture,
# linked statically, whose arithmetic never fuses a multiply and an add (GCC
# contracts a * b + c into one fused instruction on ARM unless told not to,
# which would change results in the last bit).
#   check_arm_exe.sh EXE arm64|armhf
set -eu
exe=$1
arch=$2
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/skip.sh"
case "$arch" in
arm64)
    objdump=aarch64-linux-gnu-objdump format=elf64-littleaarch64 binutils=binutils-aarch64-linux-gnu
    plain="fadd|fsub|fmul|fdiv" fused="fmadd|fmsub|fnmadd|fnmsub|fmla|fmls"
    ;;
armhf)
    objdump=arm-linux-gnueabihf-objdump format=elf32-littlearm binutils=binutils-arm-linux-gnueabihf
    # (VFP's vmla and vmls round the product before they add: the same as
    # apart, and GCC uses them whatever the contraction rule.)
    plain="vadd\.f64|vsub\.f64|vmul\.f64|vdiv\.f64|vmla\.f64" fused="vfma|vfms|vfnma|vfnms"
    ;;
*) fail "no such architecture: $arch" ;;
esac
command -v $objdump >/dev/null || skip "$objdump is not installed ($binutils, by scripts/install-deps)"
[ -f "$exe" ] || skip "$exe has not been built (cmake --workflow --preset $arch)"

$objdump -f "$exe" | grep -q "file format $format" || fail "not an $arch executable"
! $objdump -p "$exe" | grep -q "INTERP" || fail "not linked statically"

listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
$objdump -d -C "$exe" >"$listing"
for function in mean_of type_a_uncertainty; do
    body=$(awk -v f="<$function(" 'index($0, f) && /^[0-9a-f]+ </ {p = 1; next} /^[0-9a-f]+ </ {p = 0} p' "$listing")
    [ -n "$body" ] || fail "$function not found"
    echo "$body" | grep -Eq "[[:space:]]($plain)[[:space:]]" || fail "$function does no double arithmetic"
    if echo "$body" | grep -Eq "[[:space:]]($fused)[[:space:]]"; then
        fail "$function fuses a multiply and an add: $(echo "$body" | grep -E "[[:space:]]($fused)[[:space:]]" | head -1)"
    fi
done
echo "$arch program, linked statically, no fused multiply-add in its arithmetic"
