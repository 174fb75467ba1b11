#!/bin/sh
# Makes a package with CPack from a build and checks what it holds.
#   check_package.sh deb BUILD_DIR [ARCH RUNNER]   the Debian package: its
#       control fields (Architecture ARCH, when given), the files in place, a
#       byte-exact dialogue of the packaged program (run by RUNNER, such as
#       qemu-user, when given) and no lintian errors
#   check_package.sh zip BUILD_DIR   the Windows zip: typea.exe a PE32
#       console program with version information, and a readme that Notepad
#       shows right (UTF-8 with a byte order mark, CR LF line ends)
#   check_package.sh web BUILD_DIR   the page's zip: the page's files, the
#       two modules in their scripts, the readme; at most 100 KB gzipped
#       before the first prompt, 400 KB in all
# Ends as skipped (tests/skip.sh) when the build is not there.
set -eu
kind=$1
build=$2
arch=${3:-}
runner=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
. "$here/skip.sh"
[ -f "$build/CPackConfig.cmake" ] || skip "no build in $build"
[ -z "$runner" ] || command -v "$runner" >/dev/null || skip "$runner is not installed (by scripts/install-deps)"
[ "$kind" != deb ] || command -v lintian >/dev/null || skip "lintian is not installed (by scripts/install-deps)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }

case "$kind" in
deb)
    deb=$(ls "$work"/*.deb)
    for field in Package Version Architecture Maintainer Section Description; do
        [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field field"
    done
    [ "$(dpkg-deb -f "$deb" Package)" = typea ] || fail "package name"
    [ "$(dpkg-deb -f "$deb" Suggests)" = fonts-noto-cjk ] || fail "does not suggest a font with the Chinese characters"
    [ -z "$arch" ] || [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "architecture not $arch"
    case "$(basename "$deb")" in typea_*_"$(dpkg-deb -f "$deb" Architecture)".deb) ;; *) fail "file name" ;; esac
    dpkg-deb -x "$deb" "$work/root"
    for file in usr/bin/typea usr/share/man/man1/typea.1.gz usr/share/doc/typea/copyright \
        usr/share/doc/typea/changelog.gz usr/share/doc/typea/README.md; do
        [ -f "$work/root/$file" ] || fail "no /$file"
    done
    # The dialogue for 2, 2 and 4, every byte: the GBK texts, the results.
    printf '\307\353\312\344\310\353\326\330\270\264\262\342\301\277\264\316\312\375\243\272\n' >"$work/expected"
    for k in 1 2; do
        printf '\307\353\312\344\310\353\265\332%s\264\316\262\342\301\277\312\375\276\335\243\272 ' $k >>"$work/expected"
    done
    printf '\n\n\270\303\312\375\276\335\265\304\306\275\276\371\326\265\316\252\243\2723.000000\n' >>"$work/expected"
    printf '\270\303\312\375\276\335\265\304A\300\340\243\250\261\264\310\373\266\373\243\251\262\273\310\267\266\250\266\310\316\252\243\2721.000000\n\n' >>"$work/expected"
    printf '\n\n\260\264\310\316\322\342\274\374\315\313\263\366\263\314\320\362\241\255\241\255' >>"$work/expected"
    printf '2\n2\n4\n' | setsid $runner "$work/root/usr/bin/typea" >"$work/out" || fail "the packaged program failed"
    cmp "$work/expected" "$work/out" || fail "the packaged program's dialogue differs"
    lintian --fail-on error "$deb" || fail "lintian errors"
    echo "$(basename "$deb"): fields, files, dialogue and lintian as they should be"
    ;;
zip)
    zip=$(ls "$work"/*.zip)
    (cd "$work" && cmake -E tar xf "$zip")
    folder="$work/$(basename "$zip" .zip)"
    "$here/check_windows_exe.sh" "$folder/typea.exe" --stripped
    readme="$folder/README.txt"
    [ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "README.txt has no byte order mark"
    [ "$(tr -cd '\n' <"$readme" | wc -c)" = "$(tr -cd '\r' <"$readme" | wc -c)" ] || fail "README.txt has bare line feeds"
    ! grep -q "@PROJECT_VERSION@" "$readme" || fail "README.txt was not configured"
    echo "$(basename "$zip"): PE32 console program with version information, readme for Notepad"
    ;;
web)
    zip=$(ls "$work"/*.zip)
    (cd "$work" && cmake -E tar xf "$zip")
    folder="$work/$(basename "$zip" .zip)"
    # Every file of the page (as the build names them) and the readme, and
    # nothing else.
    [ -s "$build/page-files.txt" ] || fail "no list of the page's files in $build"
    expected=$( (cat "$build/page-files.txt"; echo README.txt) | sort)
    found=$(ls -A "$folder" | sort)
    [ "$found" = "$expected" ] || fail "the zip holds $(echo $found), not $(echo $expected)"
    for file in $expected; do
        [ -s "$folder/$file" ] || fail "$file is empty"
    done
    # (Each module's bytes in base64: "\0asm" and its version 1 begin it.)
    for script in typea.js typea-lab.js; do
        grep -qF '"AGFzbQEAAAA' "$folder/$script" || fail "$script holds no WebAssembly module"
    done
    ! grep -q "@PROJECT_VERSION@" "$folder/README.txt" "$folder/sw.js" || fail "README.txt or sw.js was not configured"
    gzipped_of() { for file in "$@"; do gzip -9c "$file" | wc -c; done | awk '{sum += $1} END {print sum}'; }
    # What loads before the first prompt: the page, its style and its
    # script with the dialogue's module; the lab's script comes after.
    first=$(gzipped_of "$folder/index.html" "$folder/style.css" "$folder/typea.js")
    [ "$first" -le 102400 ] || fail "the page before its first prompt is $first bytes gzipped, more than 100 KB"
    # (In all, 200 KB while the page was one module: the lab's module has a
    # C library, a reader of numbers and an allocator of its own, and both
    # are in base64 now, which the browser decodes itself; 300 KB once the
    # lab's part held the line fit, its plot and the report too; 400 KB
    # since its module holds the units' grammar and the fitting engine, all
    # of it after the first prompt.)
    gzipped=$(gzipped_of "$folder"/*)
    [ "$gzipped" -le 409600 ] || fail "the page is $gzipped bytes gzipped, more than 400 KB"
    echo "$(basename "$zip"): the page's files, the two modules, the readme; $first bytes gzipped before the" \
        "first prompt, $gzipped in all"
    ;;
esac
