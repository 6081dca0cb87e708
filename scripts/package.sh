#!/usr/bin/env bash
# Builds the Debian package r52config_<version>_<arch>.deb in the repository's
# top folder, checks the installed tree it holds and runs lintian on it.
#   scripts/package.sh [--usb-id VVVV:PPPP]
# With the R52's USB identity (vendor:product, hex) the package carries the udev
# rule that gives the logged-in user the device's port and keeps ModemManager
# off it; without one, users need the dialout group (see README).
set -euo pipefail
cd "$(dirname "$0")/.."
usb_id=${R52_USB_ID:-}
while [ $# -gt 0 ]; do
    case $1 in
    --usb-id) usb_id=${2:?--usb-id needs VVVV:PPPP}; shift 2 ;;
    --usb-id=*) usb_id=${1#*=}; shift ;;
    -h | --help) sed -n '2,7s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "Unknown argument '$1'. Run scripts/package.sh --help." >&2; exit 2 ;;
    esac
done
scripts/install-deps.sh package

build=build-package
# Debian's hardening flags (stack protector, fortified functions, read-only
# relocations bound at start-up), as packages built the Debian way get them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DR52_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DR52_USB_ID="$usb_id" "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/r52config_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/r52config_*.deb)
cp "$deb" .
deb=$(basename "$deb")

# The package's own tree must pass the same check as `cmake --install`.
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
scripts/check-install.sh "$tree/usr"

lintian --fail-on error "$deb"
echo "Built $deb; install it with: sudo apt install ./$deb"
