# shellcheck shell=bash
# Checks on an installed tree, sourced by the installation tests.

LIST="$(dirname "${BASH_SOURCE[0]}")/installed_files.txt"

# check_installed_files ROOT SITE [PATTERN...]: the files under ROOT are those installed_files.txt
# names (with {site} = SITE) and the extra PATTERNs, no more and no fewer.
check_installed_files() {
    local root="$1" site="$2"
    shift 2
    local patterns=() line
    while IFS= read -r line; do
        case "$line" in '#'* | '') continue ;; esac
        patterns+=("${line//\{site\}/$site}")
    done <"$LIST"
    patterns+=("$@")
    local status=0 pattern file matched
    for pattern in "${patterns[@]}"; do
        if ! compgen -G "$root/$pattern" >/dev/null; then
            echo "not installed: $pattern (under $root)" >&2
            status=1
        fi
    done
    while IFS= read -r file; do
        matched=false
        for pattern in "${patterns[@]}"; do
            # shellcheck disable=SC2053 # the pattern is a pattern
            if [[ "$file" == $pattern ]]; then
                matched=true
                break
            fi
        done
        if [ "$matched" = false ]; then
            echo "installed, not expected: $file" >&2
            status=1
        fi
    done < <(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
    return "$status"
}

# check_stripped ROOT: every ELF file under ROOT (programs, the module) has neither debugging
# information nor a symbol table; there is at least one.
check_stripped() {
    local root="$1" file count=0 status=0 sections
    while IFS= read -r file; do
        if ! readelf -h "$file" >/dev/null 2>&1; then
            continue
        fi
        count=$((count + 1))
        sections="$(readelf -S --wide "$file")"
        if grep -qE '\.(debug_info|symtab)\b' <<<"$sections"; then
            echo "not stripped: $file" >&2
            status=1
        fi
    done < <(find "$root" -type f)
    if [ "$count" -eq 0 ]; then
        echo "no ELF file under $root" >&2
        return 1
    fi
    return "$status"
}

# check_version PROGRAM NAME VERSION: PROGRAM --version prints "NAME VERSION".
check_version() {
    local said
    said="$("$1" --version)"
    if [ "$said" != "$2 $3" ]; then
        echo "$1 --version says \"$said\", not \"$2 $3\"" >&2
        return 1
    fi
}

# check_programs_play BIN FOLDER PYTHONPATH...: the installed programs in BIN at work, in FOLDER:
# kristall-run plays a short sweep, kristall-report summarises its tables, and kristall-plot
# draws them, once with each PYTHONPATH given ("" for none).
check_programs_play() {
    local bin="$1" tables="$2" pythonpath
    shift 2
    mkdir "$tables"
    "$bin/kristall-run" --seed 1..5 --runs-csv "$tables/runs.csv" \
        --steps-csv "$tables/steps.csv" >/dev/null
    "$bin/kristall-report" "$tables/runs.csv" "$tables/steps.csv" --summary "$tables/summary.csv"
    test -s "$tables/summary.csv"
    for pythonpath in "$@"; do
        rm -f "$tables/figure.svg"
        PYTHONPATH="$pythonpath" "$bin/kristall-plot" "$tables/runs.csv" "$tables/steps.csv" \
            -o "$tables/figure.svg"
        grep -q "kristall-plot" "$tables/figure.svg"
    done
}
