#!/usr/bin/env bash
# scripts/check-layers on a small tree of three modules: low, side (beside low, not linked by
# high) and high, which links low. Each case breaks one rule and expects the fault line naming
# the file, or breaks nothing and expects a pass.
# Usage: check_layers_test.sh <repository root>
set -u
check=$1/scripts/check-layers
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

make_tree() {
    rm -rf "$tree"/*
    mkdir -p "$tree"/low "$tree"/side "$tree"/high/sub "$tree"/docs
    echo 'set(CFX_MODULES low side high)' >"$tree"/CMakeLists.txt
    echo 'cfx_module(cfx_low SOURCES l.cpp)' >"$tree"/low/CMakeLists.txt
    echo 'cfx_module(cfx_side SOURCES s.cpp DEPS cfx_low)' >"$tree"/side/CMakeLists.txt
    printf '%s\n' '# a comment naming cfx_side is no link' \
        'cfx_module(cfx_high SOURCES h.cpp DEPS cfx_low PRIVATE_DEPS JPEG::JPEG)' \
        'add_executable(highprog main.cpp)' 'target_link_libraries(highprog PRIVATE cfx_high)' \
        >"$tree"/high/CMakeLists.txt
    echo '#pragma once' >"$tree"/low/l.h
    echo '#pragma once' >"$tree"/side/s.h
    printf '#include "low/l.h"\n#include "high/h.h"\n#include <vector>\n' >"$tree"/high/sub/deep.cpp
    echo '#pragma once' >"$tree"/high/h.h
    printf '# Map\n<!-- module graph: written by scripts/check-layers --write-doc -->\n<!-- end of module graph -->\n' \
        >"$tree"/docs/architecture.md
}

# expect <name> <expected exit status> <expected text or ""> [options]
expect() {
    local name=$1 status=$2 text=$3
    shift 3
    local out got
    out=$("$check" --root "$tree" "$@" 2>&1)
    got=$?
    if [ "$got" -ne "$status" ] || { [ -n "$text" ] && ! grep -qF -- "$text" <<<"$out"; }; then
        echo "FAIL $name: exit status $got (expected $status), output:"
        echo "$out"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

make_tree
expect "a tree in order passes" 0 ""

make_tree
echo '#include "high/h.h"' >>"$tree"/low/l.h
expect "an upward include" 1 "low/l.h:2: includes high/h.h of high (cfx_high, highprog), which cfx_low does not link"

make_tree
printf '\n\n#include "side/s.h"\n' >>"$tree"/high/sub/deep.cpp
expect "an include of a module beside, not linked" 1 "high/sub/deep.cpp:6: includes side/s.h of side"

make_tree
echo 'cfx_module(cfx_low SOURCES l.cpp DEPS cfx_side)' >"$tree"/low/CMakeLists.txt
expect "a link to a module listed later" 1 "low/CMakeLists.txt: cfx_low links cfx_side of side, which CFX_MODULES lists after low"

make_tree
echo 'target_link_libraries(cfx_high PUBLIC highprog)' >>"$tree"/high/CMakeLists.txt
expect "a cycle inside one module" 1 "links form a cycle"

make_tree
"$check" --root "$tree" --write-doc
expect "the doc just written is up to date" 0 "" --check-doc
grep -qF 'highprog --> cfx_high' "$tree"/docs/architecture.md || { echo "FAIL graph lacks highprog --> cfx_high"; failures=$((failures + 1)); }
echo 'cfx_module(cfx_side SOURCES s.cpp)' >"$tree"/side/CMakeLists.txt
expect "a doc behind the CMake files" 1 "docs/architecture.md: the module graph is not today's" --check-doc

exit $((failures > 0))
