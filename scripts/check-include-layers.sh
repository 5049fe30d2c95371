#!/usr/bin/env bash
# Fails when an include of the program's own code points up the layer order:
#   app > conversion > settings, playback, controls > media > platform
# Every such include names its layer ("media/avi_reader.h"), so the layer is its first folder.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root/src"

rank() {
    case "$1" in
        app) echo 4 ;;
        conversion) echo 3 ;;
        settings | playback | controls) echo 2 ;;
        media) echo 1 ;;
        platform) echo 0 ;;
        *) echo -1 ;;
    esac
}

status=0
while IFS= read -r -d '' file; do
    own=${file%%/*}
    own_rank=$(rank "$own")
    while IFS= read -r target; do
        layer=${target%%/*}
        [[ "$layer" == "$target" ]] && continue # a header of the same folder or outside src/
        target_rank=$(rank "$layer")
        if ((target_rank > own_rank)); then
            echo "$file includes $target: $own may not depend on $layer"
            status=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find . \( -name '*.h' -o -name '*.cpp' \) -print0 | sed -z 's|^\./||')
exit $status
