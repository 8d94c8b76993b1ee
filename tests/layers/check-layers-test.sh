#!/usr/bin/env bash
# scripts/check-layers on small trees: a clean one passes; an include of a layer above, of a layer
# below that the including layer does not use (layers.txt), or of SDL or GL outside their backend
# files, fails and names the file, the line and the include.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check="$root/scripts/check-layers"
trees="$root/tests/fixtures/layers"
fail=0

expect() {  # expect TREE STATUS [TEXT...]; $table, when set, is the table to check against
    local tree=$1 want=$2
    shift 2
    out=$("$check" ${table:+--table "$table"} "$trees/$tree" 2>&1)
    got=$?
    if [ "$got" -ne "$want" ]; then
        echo "FAIL: $tree: exit $got, expected $want: $out"
        fail=1
    fi
    for text in "$@"; do
        if ! grep -qF -- "$text" <<<"$out"; then
            echo "FAIL: $tree: no \"$text\" in: $out"
            fail=1
        fi
    done
}

expect clean 0
expect upward 1 'platform/scene/Climbs.h:3: includes "platform/app/Runtime.h", a layer above its own'
expect outside 1 'platform/store/UsesSdl.h:2: includes <SDL_filesystem.h>' \
    'platform/physics/UsesGl.h:3: includes <GLES3/gl3.h>'
# Below, but not linked: the library links only the layers its row uses.
expect store-render 1 'platform/store/Draws.h:3: includes "platform/render/Renderer.h", which store does not use'
expect ui-physics-audio 1 \
    'platform/ui/Reaches.h:2: includes "platform/physics/PhysicsWorld.h", which ui does not use' \
    'platform/ui/Reaches.h:3: includes "platform/audio/AudioSource.h", which ui does not use'
expect hazards-frontend 1 'hazards/Menus.h:3: includes "frontend/PauseMenu.h", a layer above its own'
# What a row uses, and what those use in turn, is allowed (store's core, ui's input, hazards'
# physics): no fault but the probe's own.
for row in "store-render 1" "ui-physics-audio 2" "hazards-frontend 1"; do
    set -- $row
    got=$("$check" "$trees/$1" 2>&1 | grep -c .)
    if [ "$got" -ne "$2" ]; then
        echo "FAIL: $1: $got faults, expected $2: $("$check" "$trees/$1" 2>&1)"
        fail=1
    fi
done
# The game reaches the application through its host, never by including it; only the
# program's entry point may.
expect game-app 1 \
    'frontend/AsksTheRuntime.h:3: includes "platform/app/Runtime.h", which frontend does not use' \
    'autoplay/Plays.h:2: includes "platform/app/Application.h", which autoplay does not use'
expect app-rule 1 \
    'run/UsesApp.h:2: includes "platform/app/Runtime.h", which run does not use'
if grep -q "main.cpp\|frontend/Fine.h" <<<"$out"; then
    echo "FAIL: app-rule: the entry point or a game folder's own use was refused: $out"
    fail=1
fi
# Bullet is physics' own.
if grep -q "btBullet" <<<"$("$check" "$trees/outside" 2>&1)"; then
    echo "FAIL: outside: Bullet in physics was refused"
    fail=1
fi
# The project itself is clean.
out=$("$check" "$root" 2>&1) || { echo "FAIL: the project: $out"; fail=1; }
exit $fail
