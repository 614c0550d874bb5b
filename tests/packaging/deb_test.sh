#!/usr/bin/env bash
# The .deb holds exactly what "cmake --install" puts in place, names the libraries
# it needs, and is one a distribution would take: lintian finds no error, the desktop
# entry, MIME type and AppStream data are valid, both programs have manual pages,
# and every place that names the version names the same one.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/root" >/dev/null
(cd "$work/root" && find . -type f | sed 's|^\./||' | sort) >"$work/installed"
for f in bin/tallowby bin/tallowby-cli share/applications/tallowby.desktop share/mime/packages/tallowby.xml \
         share/icons/hicolor/scalable/apps/tallowby.svg share/icons/hicolor/48x48/apps/tallowby.png \
         share/icons/hicolor/256x256/apps/tallowby.png share/man/man1/tallowby.1.gz share/man/man1/tallowby-cli.1.gz \
         share/doc/tallowby/copyright share/doc/tallowby/changelog.gz share/metainfo/org.tallowby.tallowby.metainfo.xml \
         share/bash-completion/completions/tallowby-cli; do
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
# A password-protected budget file is no SQLite file to anything but us: the type claims nothing it cannot keep.
! grep -q 'x-tallowby-budget' "$work/mime/subclasses" 2>/dev/null || fail "the budget file type claims a parent type"
! grep -q 'x-tallowby-budget' "$work/mime/magic" 2>/dev/null || fail "the budget file type claims contents"

appstreamcli validate --no-net "$work/root/share/metainfo/org.tallowby.tallowby.metainfo.xml" >"$work/appstream" 2>&1 \
  || { cat "$work/appstream" >&2; fail "AppStream data"; }

# Manual pages render without a complaint from groff.
for page in tallowby tallowby-cli; do
  warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
              "$work/root/share/man/man1/$page.1.gz" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "manual page $page: $warnings"
done

# The one version: the programs, the AppStream release and the changelog agree.
version="$("$build/app/tallowby-cli" --version | awk '{print $2}')"
[ -n "$version" ] || fail "tallowby-cli --version says nothing"
[ "$(QT_QPA_PLATFORM=xcb DISPLAY= "$build/app/tallowby" --version)" = "tallowby $version" ] || fail "tallowby --version"
grep -q "<release version=\"$version\"" "$work/root/share/metainfo/org.tallowby.tallowby.metainfo.xml" \
  || fail "the AppStream release is not $version"
zcat "$work/root/share/doc/tallowby/changelog.gz" | head -1 | grep -q "^tallowby ($version) " || fail "changelog is not at $version"
cmp -s "$work/root/share/doc/tallowby/copyright" /dev/null && fail "empty copyright"
grep -q '^License: GPL-3.0+' "$work/root/share/doc/tallowby/copyright" || fail "copyright names no licence"

# Bash completes the commands and a command's options, asking the installed program.
completion="$(PATH="$build/app:$PATH" bash -c '
  source /usr/share/bash-completion/bash_completion
  source "$1"
  COMP_WORDS=(tallowby-cli exp); COMP_CWORD=1; COMP_LINE="tallowby-cli exp"; COMP_POINT=${#COMP_LINE}
  _tallowby_cli tallowby-cli exp tallowby-cli; echo "${COMPREPLY[*]}"
  COMP_WORDS=(tallowby-cli export --f); COMP_CWORD=2; COMP_LINE="tallowby-cli export --f"; COMP_POINT=${#COMP_LINE}
  _tallowby_cli tallowby-cli --f export; echo "${COMPREPLY[*]}"
  COMP_WORDS=(tallowby-cli report x.tlwf --paper ""); COMP_CWORD=4; COMP_LINE="tallowby-cli report x.tlwf --paper "; COMP_POINT=${#COMP_LINE}
  _tallowby_cli tallowby-cli "" --paper; echo "${COMPREPLY[*]}"
  COMP_WORDS=(tallowby-cli --log l.txt report x.tlwf --template categories-1); COMP_CWORD=6
  COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}
  _tallowby_cli tallowby-cli categories-1 --template; echo "${COMPREPLY[*]}"
' _ "$work/root/share/bash-completion/completions/tallowby-cli")"
[ "$completion" = $'export\n--from\na4 letter\ncategories-12months' ] || fail "bash completion gave: $completion"

(cd "$build" && cpack -G DEB -B "$work/pkg" >/dev/null) || fail "cpack"
deb="$(ls "$work"/pkg/*.deb)"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort >"$work/packaged"
diff -u "$work/installed" "$work/packaged" || fail "the package differs from the install"
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libqt6widgets6 libsqlcipher qt6-qpa-plugins; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = tallowby ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version), programs $version"

# What Debian's own checker finds; errors and warnings fail.
lintian --tag-display-limit 0 --fail-on error,warning "$deb" >"$work/lintian" 2>&1 \
  || { cat "$work/lintian" >&2; fail "lintian"; }
# Built with the distribution's hardening flags, the programs leave no hardening note either.
if grep -q '^TALLOWBY_HARDENING:BOOL=ON$' "$build/CMakeCache.txt"; then
  notes="$(lintian -I --tag-display-limit 0 "$deb" 2>/dev/null | grep 'hardening-' || true)"
  [ -z "$notes" ] || fail "hardening notes: $notes"
fi
echo "ok: $(wc -l <"$work/packaged") files, Depends: $depends"
