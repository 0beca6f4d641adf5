#!/usr/bin/env bash
# The layer check passes on the source tree and fails on a copy of it with
# one upward include (or link cycle) planted; a downward include still passes.
# Usage: check_layers_test.sh CHECK_SCRIPT SOURCE_ROOT
set -uo pipefail
check="$1"; src="$2"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
bad=0

expect() {  # expect pass|fail TREE LABEL [TEXT THE OUTPUT MUST HOLD]
  local want="$1" tree="$2" label="$3" needle="${4:-}" out rc
  out="$("$check" "$tree" 2>&1)"; rc=$?
  if { [ "$want" = pass ] && [ $rc -ne 0 ]; } || { [ "$want" = fail ] && [ $rc -eq 0 ]; }; then
    echo "FAIL: $label: expected $want, exit $rc"; echo "$out"; bad=1
  elif [ -n "$needle" ] && ! grep -qF -- "$needle" <<<"$out"; then
    echo "FAIL: $label: output lacks '$needle'"; echo "$out"; bad=1
  else
    echo "ok: $label"
  fi
}

expect pass "$src" "the source tree"

# file | line planted | expected | label
cases=(
  'toolwindows/planted.h|#include "canvas/canvas.h"|fail|tool window includes the board'
  'toolwindows/planted.cpp|#include "../canvas/canvas.h"|fail|relative path up to the board'
  'platform/planted.cpp|#include "foundation/types.h"|fail|platform includes foundation'
  'foundation/planted.h|#include <toolwindows/menu.h>|fail|foundation includes a tool window in brackets'
  'foundation/planted.cpp|  #  include "canvas/canvas.h"|fail|spaced directive'
  'canvas/planted.cpp|#include "player/shell/main_window.h"|fail|board includes the player'
  'platform/planted.cpp|#include "tests/common/test_env.h"|fail|library includes a test header'
  'player/shell/planted.cpp|#include "canvas/canvas.h"|fail|player includes the board'
  'player/shell/planted.h|#include "toolwindows/menu.h"|fail|player includes a tool window'
  'player/shell/planted.cpp|#include "foundation/types.h"|pass|player includes foundation'
  'player/modules/planted.cpp|#include "player/shell/player_main.h"|fail|playback module includes the player shell'
  'player/modules/planted.h|#include "toolwindows/menu.h"|fail|playback module includes a tool window'
  'player/shell/planted.cpp|#include "player/modules/types43.h"|pass|player shell includes a playback module'
  'canvas/planted.cpp|#include "toolwindows/menu.h"|pass|board includes a tool window'
  'toolwindows/planted.cpp|#include "platform/form.h"|pass|tool window includes platform'
  'toolwindows/CMakeLists.txt|target_link_libraries(x -Wl,--start-group a b -Wl,--end-group)|fail|link cycle'
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line want label <<<"$c"
  tree="$work/tree"; rm -rf "$tree"; mkdir -p "$tree"
  for d in platform foundation toolwindows canvas player; do cp -r "$src/$d" "$tree/"; done
  printf '%s\n' "$line" >>"$tree/$file"
  if [ "$want" = fail ]; then expect fail "$tree" "$label" "$file"; else expect pass "$tree" "$label"; fi
done
exit $bad
