#!/usr/bin/env bash
# Builds the Debian package from a built tree (cpack -G DEB) and checks it:
# the files a user needs and none of the developers' tools, owners and
# permissions, the links on the PATH, the icon at every size, the desktop
# entry (desktop-file-validate), the AppStream metadata (appstreamcli), the
# dependencies dpkg-shlibdeps found, and lintian: its errors fail the
# check, its warnings are listed.
#
#   scripts/check-package.sh [BUILD_DIR]     (default: build-release)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(dirname "$here")
build=${1:-$top/build-release}
problems=()
problem() {
  problems+=("$*")
  echo "PROBLEM: $*" >&2
}

for tool in cpack dpkg-deb desktop-file-validate appstreamcli lintian file; do
  command -v "$tool" >/dev/null || { echo "check-package.sh: $tool is missing" >&2; exit 2; }
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "check-package.sh: $build is no configured tree" >&2; exit 2; }
deb="$build/vokari_${version}_amd64.deb"
rm -f "$deb"
echo "== cpack -G DEB in $build"
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
[ -f "$deb" ] || { echo "check-package.sh: cpack made no $(basename "$deb")" >&2; exit 1; }
echo "$deb ($(du -h "$deb" | cut -f1))"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
listing=$(dpkg-deb -c "$deb")

echo "== Files"
icons=()
for size in 16 24 32 48 64 128 256; do
  icons+=("usr/share/icons/hicolor/${size}x${size}/apps/vokari.png:$size")
done
for entry in usr/lib/vokari/Vokari usr/lib/vokari/vokari-cli usr/lib/vokari/Pokstep \
  usr/lib/vokari/vokari-setup usr/lib/vokari/VERSION usr/lib/vokari/Player_Setting.ini \
  usr/lib/vokari/Driver/libMendra.so usr/lib/vokari/Driver/libZelto.so \
  usr/lib/vokari/Skin/Vokari usr/lib/vokari/lang usr/lib/vokari/icons/vokari-48.png \
  usr/share/applications/org.vokari.Vokari.desktop \
  usr/share/metainfo/org.vokari.Vokari.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/vokari.svg \
  usr/share/doc/vokari/copyright usr/share/doc/vokari/changelog.gz \
  usr/share/man/man1/vokari.1.gz usr/share/man/man1/Vokari.1.gz \
  usr/share/man/man1/vokari-cli.1.gz "${icons[@]%:*}"; do
  [ -e "$unpacked/$entry" ] || problem "the package lacks /$entry"
done
for entry in usr/lib/vokari/vokari-ui-demo usr/lib/vokari/vokari-ui-gallery usr/bin/Pokstep; do
  [ -e "$unpacked/$entry" ] && problem "the package holds /$entry, which is no part of an installation"
done
for link in Vokari:Vokari vokari:Vokari vokari-cli:vokari-cli; do
  target=$(readlink "$unpacked/usr/bin/${link%%:*}" || true)
  [ "$target" = "../lib/vokari/${link#*:}" ] ||
    problem "/usr/bin/${link%%:*} points at '$target', not ../lib/vokari/${link#*:}"
done
for icon in "${icons[@]}"; do
  size=${icon#*:}
  file -b "$unpacked/${icon%:*}" | grep -q "PNG image data, $size x $size," ||
    problem "/${icon%:*} is not a $size x $size PNG"
done

echo "== Owners and permissions"
# dpkg-deb -c: mode owner/group size date time path
while read -r mode owner _ _ _ path _; do
  [ "$owner" = "root/root" ] || problem "$path belongs to $owner"
  case $mode in
    d*) [ "$mode" = drwxr-xr-x ] || problem "folder $path has mode $mode" ;;
    l*) ;;
    -rwxr-xr-x | -rw-r--r--) ;;
    *) problem "$path has mode $mode" ;;
  esac
done <<<"$listing"
for program in Vokari vokari-cli Pokstep vokari-setup; do
  [ -x "$unpacked/usr/lib/vokari/$program" ] || problem "/usr/lib/vokari/$program is not executable"
done

echo "== Desktop entry and AppStream metadata"
desktop-file-validate "$unpacked/usr/share/applications/org.vokari.Vokari.desktop" ||
  problem "desktop-file-validate"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/org.vokari.Vokari.metainfo.xml" ||
  problem "appstreamcli validate"
appstreamcli validate --no-net --pedantic \
  "$unpacked/usr/share/metainfo/org.vokari.Vokari.metainfo.xml" | grep '^[A-Z]:' || true
newest=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' \
  "$unpacked/usr/share/metainfo/org.vokari.Vokari.metainfo.xml" | head -n 1)
[ "$newest" = "$version" ] || problem "the metadata's newest release is '$newest', the package is $version"
grep -q "^Exec=vokari$" "$unpacked/usr/share/applications/org.vokari.Vokari.desktop" ||
  problem "the desktop entry does not start vokari"

echo "== Dependencies"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libgtk-3-0 libasound2 libavcodec59 libssl3 libjsoncpp25 fonts-liberation2; do
  grep -q "\b$lib\b" <<<"$depends" || problem "Depends lacks $lib"
done

echo "== lintian"
lintian --info "$deb" >"$build/lintian.log" 2>&1
lintian_rc=$?
cat "$build/lintian.log"
errors=$(grep -c '^E: ' "$build/lintian.log")
warnings=$(grep -c '^W: ' "$build/lintian.log")
echo "lintian: $errors errors, $warnings warnings (exit $lintian_rc)"
[ "$errors" -eq 0 ] || problem "lintian reports $errors errors"

if [ ${#problems[@]} -gt 0 ]; then
  printf 'check-package: %s\n' "${problems[@]}" >&2
  exit 1
fi
echo "check-package: $(basename "$deb") is sound"
