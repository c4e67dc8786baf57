#!/usr/bin/env bash
# Checks a built quillon .deb: its file list (dpkg-deb -c) holds the programs,
# the library, the dictionary, the help, the menu entry, the icons and the
# manual pages; its control data names the dependencies that dpkg-shlibdeps
# cannot see; and lintian (when installed) reports no errors. Exits non-zero
# with the missing pieces named.
#
#   packaging/check-package.sh build/quillon_1.1.0_amd64.deb
set -euo pipefail
deb=${1:?usage: $0 PACKAGE.deb}
case "$(basename "$deb")" in
quillon_*_amd64.deb) ;;
*) echo "unexpected package file name: $deb" >&2; exit 1 ;;
esac

listing=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
missing=()
for path in \
    /usr/bin/quillon /usr/bin/quillon-batch /usr/bin/quillon-users \
    /usr/lib/quillon/libLexavar.so \
    /usr/share/quillon/main.dic /usr/share/quillon/end.mdl /usr/share/quillon/types.chn \
    /usr/share/quillon/disamb.bin \
    /usr/share/quillon/help/index.html /usr/share/quillon/help/quillon.png \
    /usr/share/applications/quillon.desktop \
    /usr/share/icons/hicolor/scalable/apps/quillon.svg \
    /usr/share/icons/hicolor/48x48/apps/quillon.png \
    /usr/share/icons/hicolor/256x256/apps/quillon.png \
    /usr/share/man/man1/quillon.1.gz /usr/share/man/man1/quillon-batch.1.gz \
    /usr/share/man/man1/quillon-users.1.gz /usr/share/man/ru/man1/quillon.1.gz \
    /usr/share/man/ru/man1/quillon-batch.1.gz /usr/share/man/ru/man1/quillon-users.1.gz \
    /usr/share/doc/quillon/copyright; do
    grep -qxF "$path" <<<"$listing" || missing+=("$path")
done

depends=$(dpkg-deb -f "$deb" Depends)
for dep in qt6-translations-l10n libqt6sql6-sqlite libqt6sql6-psql libqt6widgets6 libc6; do
    grep -q "\b$dep\b" <<<"$depends" || missing+=("Depends: $dep")
done

# The menu entry as the desktop reads it.
entry=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/quillon.desktop)
grep -qx 'Categories=Education;Science;Languages;' <<<"$entry" || missing+=("desktop Categories")
grep -qx 'Exec=quillon' <<<"$entry" || missing+=("desktop Exec")

if [ ${#missing[@]} -ne 0 ]; then
    printf 'package %s lacks: %s\n' "$deb" "${missing[*]}" >&2
    exit 1
fi

if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb"
fi
echo "package $deb: contents complete"
