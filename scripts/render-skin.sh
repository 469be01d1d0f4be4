#!/usr/bin/env bash
# Renders every markup document of the Vokari skin headless, in English and
# Simplified Chinese, into docs/screens/skin/, together with previews of the
# main window as a singer sees it (the catalogue browser and a page in their
# frames, the notice panels, the message box's layouts; skin/pictures/
# preview.py) and the contact sheet of the skin's pictures.
#
#   scripts/render-skin.sh [PROGRAM_FOLDER]
#
# PROGRAM_FOLDER is a built program folder (default build/bin, else
# build-asan/bin); it must hold vokari-cli, Skin/ and lang/.
set -euo pipefail
cd "$(dirname "$0")/.."

folder=${1:-}
if [[ -z $folder ]]; then
    for candidate in build/bin build-asan/bin; do
        if [[ -x $candidate/vokari-cli ]]; then folder=$candidate; break; fi
    done
fi
if [[ -z $folder || ! -x $folder/vokari-cli ]]; then
    echo "render-skin.sh: no built program folder (build it first)" >&2
    exit 2
fi
out=docs/screens/skin
mkdir -p "$out"

# The windows and the menu as they are; the other documents (pages, item
# templates) and the assembled views by preview.py.
failed=0
for culture in en-US zh-CN; do
    for name in MainWindow DialogMessageBox DialogVersionUpdate MenuTextBox; do
        if ! "$folder/vokari-cli" skin render "$name" --skin "$folder/Skin/Vokari" \
            --culture "$culture" --handler-stubs --out "$out/$name.$culture.png" >/dev/null; then
            echo "render-skin.sh: $name ($culture) did not render" >&2
            failed=1
        fi
    done
    python3 skin/pictures/preview.py --cli "$folder/vokari-cli" --skin "$folder/Skin/Vokari" \
        --culture "$culture" --out "$out" || failed=1
done
python3 skin/pictures/contact-sheet.py --folder "$folder" --out docs/screens/skin-pictures.png
exit $failed
