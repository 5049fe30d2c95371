#!/usr/bin/env bash
# Fails when an include of the program's own code points where the layering does not allow:
#
#   app > conversion > settings > playback > controls > media > platform
#
# with the pictures (assets/) beside the controls, and each program of app/ a unit of its own
# that may use only the About box (app/about) of its siblings. Every include of our own code
# names its unit ("media/avi_reader.h"); an include without a folder is a header of the same
# folder, or one of the pictures' headers, which assets/ exports by bare name.
#
# Usage: check-include-layers.sh [ROOT]   (ROOT holds src/ and assets/; default: this checkout)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

below_settings="playback controls assets media platform"
below_app="conversion settings $below_settings"
declare -A may_include=(
    [platform]=""
    [media]="platform"
    [controls]="media platform"
    [assets]="controls media platform"
    [playback]="controls media platform"
    [settings]="$below_settings"
    [conversion]="settings $below_settings"
    [app/gui]="app/about $below_app"
    [app/dialog_preview]="app/about $below_app"
    [app/cli]="$below_app"
    [app/about]="$below_app"
    [app/gallery]="$below_app"
    [app/desktop]="$below_app"
)

# The unit a file of ours belongs to: assets, app/<program>, or the first folder under src/.
unit_of_file() {
    local path=$1
    case "$path" in
        assets/*) echo assets ;;
        src/app/*)
            local rest=${path#src/app/}
            echo "app/${rest%%/*}"
            ;;
        src/*)
            local rest=${path#src/}
            echo "${rest%%/*}"
            ;;
    esac
}

# The unit an include names; empty for a header of the including file's own folder and for
# headers that are not ours (system and library headers in quotes).
unit_of_include() {
    local target=$1
    if [[ "$target" != */* ]]; then
        [[ -e "assets/$target" ]] && echo assets
        return 0
    fi
    local first=${target%%/*}
    if [[ "$first" == app ]]; then
        local rest=${target#app/}
        echo "app/${rest%%/*}"
    elif [[ -v may_include[$first] ]]; then
        echo "$first"
    fi
}

status=0
while IFS= read -r -d '' file; do
    own=$(unit_of_file "$file")
    if [[ ! -v may_include[$own] ]]; then
        echo "$file: its folder is in no layer; give $own a place in scripts/check-include-layers.sh"
        status=1
        continue
    fi
    while IFS= read -r target; do
        unit=$(unit_of_include "$target")
        [[ -z "$unit" || "$unit" == "$own" ]] && continue
        if [[ " ${may_include[$own]} " != *" $unit "* ]]; then
            allowed=${may_include[$own]:-nothing of ours but itself}
            echo "$file includes \"$target\": $own may include only $allowed"
            status=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find src assets \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
exit $status
