#!/bin/sh
# The setup program of an update package. The package holds this script as
# "Norvane_Karaoke_Setup.exe" and the new program folder as "Vokari/"; the
# program unpacks both into its version folder, writes InstallTarget.txt
# beside them and starts this script without arguments, then ends.
#
# The script waits for that program to end, brings the program folder named
# in InstallTarget.txt (the folder of the installed program, for example
# <prefix>/lib/vokari/) up to the package's when the user may write there
# and no system package owns it, and otherwise leaves everything as it was.
# It writes what it did to InstallResult.txt beside itself ("installed
# <version> into <folder>", or "not installed: <reason>"), then starts the
# program again and adds
# "restarted <pid>". The user's data folder is not touched.
set -u

here=$(cd "$(dirname "$0")" && pwd -P) || exit 1
target_file="$here/InstallTarget.txt"
result="$here/InstallResult.txt"
payload="$here/Vokari"
wait_seconds=${VOKARI_SETUP_WAIT:-60}

note() {
    printf '%s\n' "$*" >>"$result"
    printf 'vokari-setup: %s\n' "$*" >&2
}

# key=value lines; values are taken as they stand, never evaluated.
folder=""
pid=""
if [ -f "$target_file" ]; then
    while IFS= read -r line || [ -n "$line" ]; do
        case $line in
        folder=*) folder=${line#folder=} ;;
        pid=*) pid=${line#pid=} ;;
        esac
    done <"$target_file"
fi

# The program that started this script ends first; its files are replaced
# only once it has.
case $pid in
'' | 0* | *[!0-9]*) pid="" ;;
esac
if [ -n "$pid" ]; then
    waited=0
    while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt $((wait_seconds * 10)) ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
fi

restart() {
    if [ -n "$1" ] && [ -x "$1/Vokari" ]; then
        "$1/Vokari" </dev/null >/dev/null 2>&1 &
        note "restarted $!"
    fi
}

folder=${folder%/}
version=$(cat "$payload/VERSION" 2>/dev/null || echo unknown)

# What may be replaced: an existing program folder (it holds the program),
# not the root, with the new folder and its program in this package.
case $folder in
/*) ;;
*)
    note "not installed: no program folder was named"
    exit 1
    ;;
esac
if [ "$folder" = "" ] || [ ! -d "$folder" ] || [ ! -f "$folder/Vokari" ]; then
    note "not installed: $folder/ does not hold the program"
    restart ""
    exit 1
fi
if [ ! -d "$payload" ] || [ ! -f "$payload/Vokari" ]; then
    note "not installed: the package holds no program folder"
    restart "$folder"
    exit 1
fi
if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    note "not installed: the program (process $pid) did not end"
    exit 1
fi

# A folder the system's package manager installed (the Debian package puts
# it under /usr/lib/vokari) is updated through that manager: replacing its
# files here would leave the package database describing other files.
if owner=$(dpkg-query -S "$folder/Vokari" 2>/dev/null) && [ -n "$owner" ]; then
    note "not installed: $folder/ belongs to the package ${owner%%:*}; update it with the system's package manager"
    restart "$folder"
    exit 1
fi

# The folder is swapped by renames in its parent, so the parent must be
# writable, as must the folder (its old files are removed afterwards).
parent=$(dirname "$folder")
if [ ! -w "$parent" ] || [ ! -w "$folder" ]; then
    note "not installed: $folder/ is not writable"
    restart "$folder"
    exit 1
fi

# The new folder is the old one with the package's files laid over it, so
# that files the package does not carry (tools beside the program) stay;
# it is then swapped in by two renames.
staging="$parent/.vokari-new.$$"
old="$parent/.vokari-old.$$"
rm -rf "$staging"
if ! cp -R -p "$folder" "$staging" || ! cp -R -p "$payload/." "$staging/"; then
    rm -rf "$staging"
    note "not installed: the new files could not be copied to $parent/"
    restart "$folder"
    exit 1
fi
if ! mv "$folder" "$old"; then
    rm -rf "$staging"
    note "not installed: $folder/ could not be moved aside"
    restart "$folder"
    exit 1
fi
if ! mv "$staging" "$folder"; then
    mv "$old" "$folder"
    rm -rf "$staging"
    note "not installed: the new folder could not be put in place"
    restart "$folder"
    exit 1
fi
rm -rf "$old"
note "installed $version into $folder/"
restart "$folder"
exit 0
