#!/usr/bin/env bash
# Checks a release zip as a designer would receive it. Needs the project's Wine
# prefix up (tools/wine-env.sh, kq_wine_up, with KQ_BUILD exported): fmxhost.exe is
# run from D: and the zip is unpacked on the scratch drive S:.
#   tools/check-package.sh ZIP
# Prints one line per check, "    package: <check>: passed" or "... FAILED", and
# exits 1 when any check failed.
set -uo pipefail
# shellcheck disable=SC1091
. "${KQ_BUILD:?KQ_BUILD must name the build folder}/wine/env" || exit 1
zip="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
name="$(basename "$zip" .zip)"
failures=0
check() {  # check "what" command...: runs the command, prints its verdict
    local what="$1"; shift
    if "$@"; then echo "    package: $what: passed"
    else echo "    package: $what: FAILED"; failures=$((failures + 1)); fi
}

unpacked="$KQ_SCRATCH/package-check"
rm -rf "$unpacked"; mkdir -p "$unpacked"
trap 'rm -rf "$unpacked"' EXIT
top="$unpacked/$name"

unpacks_into_one_folder() {
    unzip -q "$zip" -d "$unpacked" || return 1
    [ "$(ls -A "$unpacked")" = "$name" ] || { echo "zip holds $(ls -A "$unpacked" | tr '\n' ' '), not $name/ alone"; return 1; }
}
sums_cover_and_verify_every_file() {
    (cd "$top" && sha256sum --quiet --strict -c SHA256SUMS) || return 1
    local listed present
    listed="$(cut -c67- "$top/SHA256SUMS" | LC_ALL=C sort)"
    present="$(cd "$top" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort)"
    [ "$listed" = "$present" ] || { diff <(echo "$listed") <(echo "$present"); return 1; }
}
three_pe32_dlls() {
    local p kind
    for p in KQ_File KQ_Calendar KQ_URL; do
        kind="$(file -b "$top/$p.fmx" 2>/dev/null)"
        case "$kind" in
            "PE32 executable (DLL)"*"Intel 80386"*) ;;
            *) echo "$p.fmx: ${kind:-missing}"; return 1 ;;
        esac
    done
}
changelog_and_pictures() {
    [ -s "$top/CHANGELOG.md" ] && grep -q "^## ${name#KQ-Plugins-}" "$top/CHANGELOG.md" \
        && ls "$top"/docs/images/calendar-showcalendar*.png >/dev/null 2>&1
}
links_resolve_inside_the_zip() {
    local page href target bad=0
    for page in "$top"/docs/*.html; do
        while IFS= read -r href; do
            case "$href" in http:*|https:*|mailto:*|\#*) continue ;; esac
            target="$(dirname "$page")/${href%%#*}"
            if [ ! -e "$target" ]; then echo "$(basename "$page"): $href"; bad=1; continue; fi
            if [ "${href#*#}" != "$href" ] && ! grep -q "id=\"${href#*#}\"" "$target"; then
                echo "$(basename "$page"): $href (no such section)"; bad=1
            fi
        done < <(grep -o -e 'href="[^"]*"' -e 'src="[^"]*"' "$page" | sed 's/^[a-z]*="\(.*\)"$/\1/')
    done
    return $bad
}
every_listed_function_has_its_section() {
    local p list fn bad=0
    for p in KQ_File KQ_Calendar KQ_URL; do
        list="$(cd "$KQ_SCRATCH/work" && wine 'D:\fmxhost.exe' "S:\\package-check\\$name\\$p.fmx" --list 2>/dev/null)" \
            || { echo "fmxhost --list failed on $p.fmx"; return 1; }
        [ "$(echo "$list" | sed -n '3,$p' | wc -l)" -ge 2 ] || { echo "$p.fmx lists no functions"; return 1; }
        while IFS=$'\t' read -r _ fn; do
            fn="${fn%$'\r'}"
            grep -q "id=\"$fn\"" "$top/docs/$p.html" || { echo "docs/$p.html has no section $fn"; bad=1; }
        done < <(echo "$list" | sed -n '3,$p')
    done
    return $bad
}

check "unpacks into $name/" unpacks_into_one_folder
check "SHA256SUMS covers and verifies every file" sums_cover_and_verify_every_file
check "three PE32 DLLs" three_pe32_dlls
check "changelog entry and calendar pictures" changelog_and_pictures
check "links between the pages resolve" links_resolve_inside_the_zip
check "every function of fmxhost --list has its section" every_listed_function_has_its_section
[ "$failures" -eq 0 ]
