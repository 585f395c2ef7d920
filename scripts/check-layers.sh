#!/usr/bin/env bash
# Refuses an include against the direction of the layers: each folder may include
# only itself and the folders below it. Run by `make test`.
set -u
cd "$(dirname "$0")/../src" || exit 2

# folder: the folders it may include besides itself
declare -A allowed=(
  [platform/runtime]="platform/runtime platform/reflect platform/scene platform/store"
  [platform/reflect]="platform/runtime platform/reflect platform/scene platform/store"
  [platform/scene]="platform/runtime platform/reflect platform/scene platform/store"
  [platform/store]="platform/store"
  [platform/engine]="platform/runtime platform/reflect platform/scene platform/store platform/engine"
  [platform/packages]="platform/runtime platform/reflect platform/scene platform/store platform/engine platform/packages"
  [core]="platform core"
  [combat]="platform core combat"
  [vehicles]="platform core vehicles"
  [prison_campaign]="platform core combat vehicles prison_campaign"
  [second_campaign]="platform core combat vehicles prison_campaign second_campaign"
  [game]="platform core combat vehicles prison_campaign second_campaign game"
  [menus]="platform core menus"
  [view]="platform core combat prison_campaign second_campaign game menus view"
)

bad=0
for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
  while IFS=: read -r file line text; do
    target=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$text")
    ok=0
    for prefix in ${allowed[$folder]}; do
      case "$target" in "$prefix"/*) ok=1 ;; esac
    done
    if [ $ok -eq 0 ]; then
      echo "$file:$line: $folder may not include $target"
      bad=1
    fi
  done < <(grep -rn '#include "' "$folder" --include='*.h' --include='*.cpp')
done
[ $bad -eq 0 ] && echo "layers: every include follows the direction"
exit $bad
