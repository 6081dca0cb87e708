#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tool need; with
# "package" also those that build and check the Debian package, with
# "screenshot" those that grab the README's picture.
# Runs apt-get as root (through sudo when not root); does nothing when all are there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-serialport-dev libqt6serialport6 qt6-base-dev-tools libqt6printsupport6
    nettle-dev libudev-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang clang-14 libclang-rt-14-dev clang-format
    xvfb xauth imagemagick xdotool
)
case ${1:-} in
package) packages+=(dpkg-dev file lintian desktop-file-utils) ;;
screenshot) packages+=(x11-utils) ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
