#!/bin/sh
# Installs the Debian packages that building and testing TALLYSLATE need,
# when any is missing. Installing needs root; without it the missing list is
# printed and the script fails.
set -e
PACKAGES="cmake ninja-build g++ clang libclang-rt-14-dev pkg-config libncurses-dev
libvterm-dev googletest libgtest-dev ncurses-base libcsv-dev python3 man-db"
missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" != 0 ]; then
    echo "missing packages:$missing (run as root to install them)" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq $missing >/dev/null
