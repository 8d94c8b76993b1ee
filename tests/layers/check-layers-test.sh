#!/usr/bin/env bash
# scripts/check-layers on small trees: a clean one passes; an include of a layer above, of the
# application from the game, or of SDL or GL outside their backend files, fails and names the
# file, the line and the include.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check="$root/scripts/check-layers"
trees="$root/tests/fixtures/layers"
fail=0

expect() {  # expect TREE STATUS [TEXT...]
    local tree=$1 want=$2
    shift 2
    out=$("$check" "$trees/$tree" 2>&1)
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
# The game reaches the application through its host, never by including it.
expect game-app 1 'frontend/AsksTheRuntime.h:3: includes "platform/app/Runtime.h"; the game reaches the application only through GameHost' \
    'autoplay/Plays.h:2: includes "platform/app/Application.h"; the game reaches'
expect outside 1 'platform/store/UsesSdl.h:2: includes <SDL_filesystem.h>' \
    'platform/physics/UsesGl.h:3: includes <GLES3/gl3.h>'
# Bullet is physics' own.
if grep -q "btBullet" <<<"$("$check" "$trees/outside" 2>&1)"; then
    echo "FAIL: outside: Bullet in physics was refused"
    fail=1
fi
# The project itself is clean.
out=$("$check" "$root" 2>&1) || { echo "FAIL: the project: $out"; fail=1; }
exit $fail
