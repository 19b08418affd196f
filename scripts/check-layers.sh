#!/usr/bin/env bash
# Keeps the layers' arrows pointing down: a file may include its own layer and those below it, never one
# above; the Qt-free layers include no Qt Widgets header. Tests and benchmarks may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."

# Bottom first. A file belongs to the longest folder of this table that holds it; CALCSND's sub-folders
# are CALCSND's layer.
layers=(
    platform/base
    platform/objdb
    platform/docview
    platform/gdi
    platform/gui
    platform/sheet
    platform/tablet
    cadkit
    cadkit/draw
    cadkit/tools
    NOBJECT
    NOBJECT/document
    ACOUSTIC
    CALCSND
    UI/imports
    SCRNENTY
    UI
    TABLES
    tools
    app
)
qt_free=(platform/base platform/objdb platform/docview cadkit NOBJECT NOBJECT/document ACOUSTIC CALCSND UI/imports)

# Sets found to the layer index of a path, or to -1 when no layer holds it; remembers by folder.
declare -A layer_cache=()
layer_of() {
    local path=$1 dir=${1%/*} best=-1 best_len=0 i l
    if [ -n "${layer_cache[$dir]:-}" ]; then
        found=${layer_cache[$dir]}
        return 0
    fi
    for i in "${!layers[@]}"; do
        l=${layers[$i]}
        if [[ $path == "$l"/* && ${#l} -gt $best_len ]]; then
            best=$i
            best_len=${#l}
        fi
    done
    layer_cache[$dir]=$best
    found=$best
}

is_qt_free() {
    local l
    for l in "${qt_free[@]}"; do [ "$1" = "$l" ] && return 0; done
    return 1
}

# The Qt Widgets headers by name, from the installed Qt when it is there.
widgets_dir=$(find /usr/include -maxdepth 3 -type d -name QtWidgets 2>/dev/null | head -n 1 || true)
declare -A widget_header=()
if [ -n "$widgets_dir" ]; then
    for h in "$widgets_dir"/Q*; do
        h=${h##*/}
        [[ $h == *.h ]] || widget_header[$h]=1
    done
fi
for h in QtWidgets QApplication QWidget QDialog QMainWindow QMessageBox; do widget_header[$h]=1; done

failures=0
# file:line:text of every include line under the layers.
while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    n=${rest%%:*}
    line=${rest#*:}
    layer_of "$file"
    own=$found
    [ "$own" -ge 0 ] || continue
    own_name=${layers[$own]}
    [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+)[\"\>] ]] || continue
    kind=${BASH_REMATCH[1]}
    target=${BASH_REMATCH[2]}
    if [ "$kind" = '"' ]; then
        layer_of "$target"
        up=$found
        if [ "$up" -gt "$own" ]; then
            echo "$file:$n: includes \"$target\" from ${layers[$up]}, above its own layer $own_name"
            failures=$((failures + 1))
        fi
    elif is_qt_free "$own_name"; then
        name=${target#QtWidgets/}
        if [[ $target == QtWidgets/* || -n ${widget_header[$name]:-} ]]; then
            echo "$file:$n: includes the Qt Widgets header <$target> in the Qt-free layer $own_name"
            failures=$((failures + 1))
        fi
    fi
done < <(find "${layers[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' \) \
             2>/dev/null | sort | xargs -r grep -n -E '^[[:space:]]*#[[:space:]]*include' /dev/null)

# The same for the libraries a layer's CMakeLists.txt links.
declare -A library_layer=()
cmake_files=$(find "${layers[@]}" -name CMakeLists.txt 2>/dev/null | sort || true)
for file in $cmake_files; do
    layer_of "$file"
    for lib in $(grep -o -E 'qar_add_library\(NAME [A-Za-z0-9_]+' "$file" | awk '{print $2}'); do
        library_layer[$lib]=$found
    done
done
for file in $cmake_files; do
    layer_of "$file"
    own=$found
    while IFS=: read -r n lib; do
        up=${library_layer[$lib]:-}
        if [ -n "$up" ] && [ "$up" -gt "$own" ]; then
            echo "$file:$n: links $lib from ${layers[$up]}, above its own layer ${layers[$own]}"
            failures=$((failures + 1))
        fi
    done < <(grep -n -o -E '\bqar_[A-Za-z0-9_]+' "$file")
done

if [ "$failures" -gt 0 ]; then
    echo "check-layers: $failures include(s) point the wrong way" >&2
    exit 1
fi
echo "check-layers: the layers point down"
