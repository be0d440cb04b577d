#!/usr/bin/env bash
# Installs a build into a temporary root (as `make install DESTDIR=…` does) and runs the installed
# binary headless: it must start from its own binary (no library of the build beside it) and assets. Removing the installed start
# scene must then stop it, which shows it read the installed assets, not the source tree's.
#   install_check.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: install_check.sh BUILD_DIR}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
app="$root/usr/bin/orvale-play"
for f in "$app" "$root/usr/share/applications/orvale-play.desktop" \
         "$root/usr/share/icons/hicolor/scalable/apps/orvale-play.svg" \
         "$root/usr/share/orvale-play/assets/scenes/Start.json"; do
  [ -e "$f" ] || { echo "install_check: $f was not installed" >&2; exit 1; }
done
# The modules are inside the binary: it needs no library of the build.
if readelf -d "$app" | grep -q 'liborvale_'; then
  echo "install_check: the installed app needs a library of the build" >&2
  exit 1
fi
cd "$root"
env -u ORVALE_ASSETS "$app" --headless --data-dir data --frames 30 --screenshot menu.png
[ -s menu.png ] || { echo "install_check: the installed app drew nothing" >&2; exit 1; }
rm "$root/usr/share/orvale-play/assets/scenes/Start.json"
if env -u ORVALE_ASSETS "$app" --headless --data-dir data --frames 3 >/dev/null 2>&1; then
  echo "install_check: the installed app did not read its installed assets" >&2
  exit 1
fi
echo "install_check: the installed app starts from $root/usr"
