#!/usr/bin/env bash
# `cmake --install` into an empty prefix: every program, library, help book, desktop entry, icon
# and the recordings' MIME type lands in its place, the links in bin/ reach the programs, the
# installed programs load their companions from the installed directory, and the desktop's
# caches map .dta/.dtb to the viewer's entry.
# Usage: install_test.sh BUILD_DIR PREFIX GUI(ON|OFF)
set -u
build=$1 prefix=$2 gui=$3
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

rm -rf "$prefix"
unset DESTDIR
if ! cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1; then
    cat "$prefix.log"
    echo "FAIL: cmake --install"
    exit 1
fi

programs="zulepbd signalhub k740roll"
libraries="libzulusb.so"
data="share/k740/demo-signals.txt"
if [ "$gui" = ON ]; then
    programs="$programs scope K740Prw"
    libraries="$libraries libk740txt.so libk740res.so libk740fnc.so libk740fft.so"
    data="$data share/k740/help/scope.qch share/k740/help/k740prw.qch
          share/applications/k740-scope.desktop share/applications/k740-viewer.desktop
          share/icons/hicolor/scalable/apps/k740-scope.svg
          share/icons/hicolor/scalable/apps/k740-viewer.svg
          share/mime/packages/k740-recordings.xml"
fi

for program in $programs; do
    installed=$prefix/lib/k740/$program
    [ -f "$installed" ] && [ -x "$installed" ] || fail "$installed is not an installed program"
    [ -L "$prefix/bin/$program" ] || fail "bin/$program is not a link"
    [ "$(readlink -f "$prefix/bin/$program")" = "$(readlink -f "$installed")" ] ||
        fail "bin/$program does not lead to $installed"
    grep -qx "$prefix/bin/$program" "$build/install_manifest.txt" ||
        fail "bin/$program is not in install_manifest.txt, so removing the installation misses it"
done
for library in $libraries; do
    [ -f "$prefix/lib/k740/$library" ] || fail "lib/k740/$library is missing"
done
for file in $data; do
    [ -s "$prefix/$file" ] || fail "$file is missing or empty"
done

# Linked companions come from the installed directory, not from the build tree.
for file in $programs $libraries; do
    [ -f "$prefix/lib/k740/$file" ] || continue
    libs=$(ldd "$prefix/lib/k740/$file" 2>&1)
    if echo "$libs" | grep -q 'not found'; then
        fail "$file: $(echo "$libs" | grep 'not found' | tr -s ' \t' ' ')"
    fi
    echo "$libs" | grep -E 'lib(k740|zulusb)' | grep -v -q "$prefix/lib/k740/" &&
        fail "$file loads a companion from outside the installation"
done
"$prefix/bin/zulepbd" --help >/dev/null 2>&1 || fail "the installed zulepbd does not start"

if [ "$gui" = ON ]; then
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$prefix"/share/applications/k740-*.desktop ||
            fail "a desktop entry is not valid"
    fi
    if command -v update-mime-database >/dev/null; then
        for suffix in dta dtb; do
            grep -q "^60:application/x-k740-recording:\*\.$suffix$" "$prefix/share/mime/globs2" ||
                fail "the MIME database does not map *.$suffix to recordings"
        done
    fi
    if command -v update-desktop-database >/dev/null; then
        grep -q '^application/x-k740-recording=k740-viewer.desktop;' \
            "$prefix/share/applications/mimeinfo.cache" ||
            fail "recordings are not opened by the viewer's entry"
    fi
fi

[ $failures -eq 0 ] || exit 1
echo "installed into $prefix: $programs; $libraries"
