#!/usr/bin/env bash
# Checks an installed tree: the programs start from <prefix>/bin and find the
# language and defaults files in <prefix>/share/r52config, and the desktop
# entry, icon and manual pages are where desktops and man look for them.
#   scripts/check-install.sh <prefix>
set -euo pipefail
prefix=$(cd "$1" && pwd)
failures=0
fail() { echo "install check: $*" >&2; failures=$((failures + 1)); }

version=$("$prefix/bin/r52cli" version) || fail "r52cli version failed"
grep -qx "Data folder: $prefix/share/r52config" <<<"$version" ||
    fail "r52cli does not find its data in $prefix/share/r52config: $version"

help=$(QT_QPA_PLATFORM=offscreen timeout 60 "$prefix/bin/r52config" --help </dev/null 2>&1) ||
    fail "r52config --help failed: $help"
grep -qi "usage" <<<"$help" || fail "r52config --help shows no usage: $help"
"$prefix/bin/r52sim" --help >/dev/null || fail "r52sim --help failed"

entry=$prefix/share/applications/r52config.desktop
[ -f "$entry" ] || fail "no desktop entry"
[ -f "$prefix/share/icons/hicolor/scalable/apps/r52config.svg" ] || fail "no icon"
grep -qx "Exec=r52config" "$entry" && grep -qx "Icon=r52config" "$entry" ||
    fail "the desktop entry does not start r52config with its icon"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "desktop entry not valid"
fi
for page in r52config r52cli r52sim; do
    gzip -t "$prefix/share/man/man1/$page.1.gz" 2>/dev/null || fail "no manual page for $page"
done

[ "$failures" -eq 0 ] || exit 1
echo "Install check passed ($prefix)."
