#!/usr/bin/env bash
# Installs the Debian package into a clean Debian 12 root and runs it there:
#   1. a minimal bookworm root made with debootstrap, kept as a tar file
#      for the next runs (untouched by any of them), with the host's package
#      sources; the packages apt downloads are kept for the next run too;
#   2. `apt install ./vokari_<version>_amd64.deb` inside it, which must bring
#      every library and font the program needs;
#   3. `vokari-cli --version` from the PATH;
#   4. `Vokari` from the PATH on a virtual X server (Xvfb, run here and shared
#      with the root through its socket), with the package's demo catalogue
#      service on free loopback ports: its main window must appear and carry
#      the program's icon; a screenshot is written, and it must end with 0
#      when the desktop asks it to (SIGTERM);
#   5. the self-update's setup program, run as root on the installed folder,
#      must leave the package's files as they are (`dpkg --verify`).
# /proc and /dev are mounted into the root and always unmounted again, and
# every process started here is ended, whatever fails.
#
#   scripts/deb-install-test.sh [--deb FILE] [--work DIR] [--keep] [--fresh]
#     --deb FILE   the package (default: the one in build-release/)
#     --work DIR   where the root, the caches and the screenshot go
#                  (default: build-release/deb-install/)
#     --keep       leave the root in place afterwards
#     --fresh      run debootstrap again rather than unpack the minimal root
#                  the first run kept (bookworm-minbase.tar in the work folder)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(dirname "$here")
deb=""
work="$top/build-release/deb-install"
keep=0
fresh=0
while [ $# -gt 0 ]; do
  case "$1" in
    --deb) deb=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --fresh) fresh=1; shift ;;
    *) echo "deb-install-test.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
if [ -z "$deb" ]; then
  deb=$(ls "$top"/build-release/vokari_*_amd64.deb 2>/dev/null | tail -n 1 || true)
fi
if [ -z "$deb" ] || [ ! -f "$deb" ]; then
  echo "deb-install-test.sh: no package; run cpack -G DEB in build-release first" >&2
  exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "deb-install-test.sh: must run as root (debootstrap, chroot, mounts)" >&2
  exit 2
fi
for tool in debootstrap Xvfb xdotool xprop xwd ffmpeg; do
  command -v "$tool" >/dev/null || { echo "deb-install-test.sh: $tool is missing" >&2; exit 2; }
done

deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
mkdir -p "$work"
work=$(cd "$work" && pwd -P)
root="$work/root"
archives="$work/apt-archives"   # the root's downloaded packages, kept for the next run
bootstrap_cache="$work/debootstrap-cache"
base="$work/bookworm-minbase.tar"     # the root as debootstrap left it
screenshot="$work/vokari-window.png"
mkdir -p "$work" "$archives" "$bootstrap_cache"
started=$(date +%s)

mounted=()
pids=()
# Processes whose root is the test's root: whatever the package's programs
# started there (the setup program starts the program again) ends with it.
root_processes() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
  done
  return 0
}
cleanup() {
  local pid m i left=""
  for pid in "${pids[@]}" $(root_processes); do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  for _ in $(seq 50); do
    left=$(root_processes)
    [ -z "$left" ] && break
    sleep 0.1
  done
  [ -z "$left" ] || kill -KILL $left 2>/dev/null || true
  # Newest mount first; a lazy unmount if something in the root still holds one.
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    m=${mounted[$i]}
    umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || echo "could not unmount $m" >&2
  done
  mounted=()
  if [ "$keep" -eq 0 ] && ! grep -q " $root" /proc/mounts; then
    rm -rf "$root"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

bind() {  # bind SOURCE TARGET-IN-ROOT
  mkdir -p "$root$2"
  mount --bind "$1" "$root$2"
  mounted+=("$root$2")
}
in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
step() { echo "== $* ($(($(date +%s) - started)) s)"; }

step "A minimal Debian 12 root in $root"
# A root left from an interrupted run is started afresh.
if grep -q " $root" /proc/mounts; then
  echo "deb-install-test.sh: $root still has mounts; unmount them first" >&2
  exit 1
fi
rm -rf "$root"
if [ "$fresh" -eq 1 ] || [ ! -s "$base" ]; then
  mirror=$(sed -n 's/^URIs: *\(http[^ ]*\/debian\)\/\?$/\1/p' /etc/apt/sources.list.d/*.sources \
    2>/dev/null | head -n 1)
  debootstrap --variant=minbase --cache-dir="$bootstrap_cache" bookworm "$root" \
    "${mirror:-http://deb.debian.org/debian}" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/debootstrap.log" >&2; exit 1; }
  tar -C "$root" --numeric-owner -cf "$base.part" . && mv "$base.part" "$base"
else
  mkdir -p "$root"
  tar -C "$root" --numeric-owner -xpf "$base"
fi
# The root is thrown away afterwards: dpkg need not wait for each file to
# reach the disk.
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"
# The host's sources (updates and security too), so that the package's
# dependencies resolve to the versions it was built against.
if ls /etc/apt/sources.list.d/*.sources >/dev/null 2>&1; then
  rm -f "$root/etc/apt/sources.list"
  cp /etc/apt/sources.list.d/*.sources "$root/etc/apt/sources.list.d/"
fi
[ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"

bind /proc /proc
bind /dev /dev
bind /dev/pts /dev/pts
bind /dev/shm /dev/shm
bind "$archives" /var/cache/apt/archives

step "apt install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root apt-get update -q >"$work/apt.log" 2>&1 || { tail -n 20 "$work/apt.log" >&2; exit 1; }
# chroot starts in the root's /, where the package lies at ./tmp/.
in_root apt install -y -q -o APT::Keep-Downloaded-Packages=true "./tmp/$(basename "$deb")" \
  </dev/null >>"$work/apt.log" 2>&1 || { tail -n 30 "$work/apt.log" >&2; exit 1; }
in_root dpkg-query -W -f='${Package} ${Version} ${Status}\n' vokari

step "vokari-cli --version"
version=$(in_root vokari-cli --version)
echo "$version"
expected=$(dpkg-deb -f "$deb" Version)
case $version in
  *"$expected"*) ;;
  *) echo "deb-install-test.sh: vokari-cli says '$version', the package is $expected" >&2; exit 1 ;;
esac

step "Vokari on a virtual display"
mkdir -p "$root/tmp/.X11-unix"
chmod 1777 "$root/tmp/.X11-unix"
bind /tmp/.X11-unix /tmp/.X11-unix
display_file="$work/display"
rm -f "$display_file"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
display=":$(head -n 1 "$display_file")"
[ "$display" != ":" ] || { echo "deb-install-test.sh: Xvfb did not start" >&2; exit 1; }
# The package's demo catalogue service on free loopback ports, and the
# program's data folder pointed at it, so that the window lists songs.
chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin /usr/lib/vokari/vokari-demo-catalogue \
  --port 0 --port-file /tmp/ports >"$work/catalogue.log" 2>&1 </dev/null &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$root/tmp/ports" ] && break
  sleep 0.1
done
read -r catalogue_port file_port music_port <"$root/tmp/ports" ||
  { echo "deb-install-test.sh: the demo catalogue service did not start" >&2; exit 1; }
mkdir -p "$root/root/data/Vokari"
printf '[Servers]\nCatalogue=http://127.0.0.1:%s\nFile=http://127.0.0.1:%s\nMusic=http://127.0.0.1:%s\n' \
  "$catalogue_port" "$file_port" "$music_port" >"$root/root/data/Vokari/catalogue.ini"
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  DISPLAY="$display" XDG_DATA_HOME=/root/data XDG_RUNTIME_DIR=/tmp NO_AT_BRIDGE=1 Vokari \
  >"$work/vokari.log" 2>&1 </dev/null &
pids+=($!)
window=""
for _ in $(seq 300); do
  window=$(DISPLAY=$display xdotool search --onlyvisible --class Vokari 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "deb-install-test.sh: no Vokari window appeared; its output:" >&2
  cat "$work/vokari.log" >&2
  exit 1
fi
sleep 3  # the pages fill in
DISPLAY=$display xwd -root -silent >"$work/screen.xwd"
ffmpeg -loglevel error -y -f xwd_pipe -i "$work/screen.xwd" "$screenshot"
rm -f "$work/screen.xwd"
echo "screenshot: $screenshot"
icon=$(DISPLAY=$display xprop -id "$window" _NET_WM_ICON | grep -c 'Icon (' || true)
echo "the window's icon sizes: $icon"
# Every size up to 128 pixels: GDK leaves out the 256 one where a single
# request to the X server cannot carry all of them (Xvfb).
[ "$icon" -ge 6 ] || { echo "deb-install-test.sh: the window's icon lacks sizes" >&2; exit 1; }
# The desktop asks it to end: it closes by its own exit path.
vokari_pid=${pids[-1]}
kill -TERM "$vokari_pid"
vokari_rc=0
wait "$vokari_pid" || vokari_rc=$?
echo "Vokari ended with $vokari_rc on SIGTERM"
[ "$vokari_rc" -eq 0 ] || { cat "$work/vokari.log" >&2; exit 1; }

step "The self-update leaves the package's folder alone"
setup_dir="$root/tmp/update-version"
mkdir -p "$setup_dir/Vokari"
cp "$root/usr/lib/vokari/vokari-setup" "$setup_dir/Norvane_Karaoke_Setup.exe"
printf '#!/bin/sh\n' >"$setup_dir/Vokari/Vokari"
chmod 755 "$setup_dir/Vokari/Vokari"
echo 99.0 >"$setup_dir/Vokari/VERSION"
printf 'folder=/usr/lib/vokari/\npid=0\n' >"$setup_dir/InstallTarget.txt"
in_root /tmp/update-version/Norvane_Karaoke_Setup.exe 2>/dev/null && setup_rc=0 || setup_rc=$?
cat "$setup_dir/InstallResult.txt"
grep -q "^not installed: .*package" "$setup_dir/InstallResult.txt" && [ "$setup_rc" -ne 0 ] ||
  { echo "deb-install-test.sh: the setup program did not refuse the package's folder" >&2; exit 1; }
in_root dpkg --verify vokari || { echo "deb-install-test.sh: the package's files changed" >&2; exit 1; }

step "Done"
echo "deb-install-test: passed in $(($(date +%s) - started)) s"
