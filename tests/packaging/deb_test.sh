#!/usr/bin/env bash
# The .deb holds exactly what "cmake --install" puts in place, names the libraries
# it needs, and its desktop entry and MIME type are valid.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/root" >/dev/null
(cd "$work/root" && find . -type f | sed 's|^\./||' | sort) >"$work/installed"
for f in bin/tallowby bin/tallowby-cli share/applications/tallowby.desktop share/mime/packages/tallowby.xml \
         share/icons/hicolor/scalable/apps/tallowby.svg share/icons/hicolor/48x48/apps/tallowby.png \
         share/icons/hicolor/256x256/apps/tallowby.png; do
  grep -qx "$f" "$work/installed" || fail "install does not put $f in place"
done

desktop-file-validate "$work/root/share/applications/tallowby.desktop" || fail "desktop entry"
grep -q '^MimeType=application/x-tallowby-budget;$' "$work/root/share/applications/tallowby.desktop" \
  || fail "the desktop entry does not open budget files"

# The MIME database built from our package file knows budget files by their name.
mkdir -p "$work/mime/packages"
cp "$work/root/share/mime/packages/tallowby.xml" "$work/mime/packages/"
update-mime-database "$work/mime" >/dev/null 2>&1 || fail "MIME type file"
grep -q 'application/x-tallowby-budget:\*\.tlwf' "$work/mime/globs2" || fail "no *.tlwf glob in the MIME database"

(cd "$build" && cpack -G DEB -B "$work/pkg" >/dev/null) || fail "cpack"
deb="$(ls "$work"/pkg/*.deb)"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort >"$work/packaged"
diff -u "$work/installed" "$work/packaged" || fail "the package differs from the install"
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libqt6widgets6 libsqlcipher qt6-qpa-plugins; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = tallowby ] || fail "package name"
echo "ok: $(wc -l <"$work/packaged") files, Depends: $depends"
