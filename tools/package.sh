#!/usr/bin/env bash
# Packs a release: dist/KQ-Plugins-<version>.zip with the three plug-ins, the
# designers' reference rendered to HTML (pictures included), CHANGELOG.md and
# SHA256SUMS over every other file of the zip.
#   tools/package.sh BIN_DIR OUT_DIR
# BIN_DIR holds the built KQ_File.fmx, KQ_Calendar.fmx and KQ_URL.fmx. The version
# is KQ_RELEASE_VERSION of resources/version.h; CHANGELOG.md must have its entry.
# Prints the path of the zip.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(cd "$1" && pwd)"
mkdir -p "$2"; out="$(cd "$2" && pwd)"

version="$(sed -n 's/^#define KQ_RELEASE_VERSION "\(.*\)"$/\1/p' "$root/resources/version.h")"
[ -n "$version" ] || { echo "package: no KQ_RELEASE_VERSION in resources/version.h" >&2; exit 1; }
grep -qx "## $version\( .*\)\?" "$root/CHANGELOG.md" \
    || { echo "package: CHANGELOG.md has no entry \"## $version\"" >&2; exit 1; }

name="KQ-Plugins-$version"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
top="$stage/$name"
mkdir -p "$top/docs/images"
for p in KQ_File KQ_Calendar KQ_URL; do
    [ -f "$bin/$p.fmx" ] || { echo "package: $bin/$p.fmx is missing" >&2; exit 1; }
    cp "$bin/$p.fmx" "$top/"
done
cp "$root/CHANGELOG.md" "$top/"
/usr/bin/python3 "$root/tools/render-docs.py" "$root/docs" "$top/docs"
cp "$root"/docs/images/*.png "$top/docs/images/"

# Every file of the release is summed; the sums file itself is not.
(cd "$top" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort \
    | xargs -d '\n' sha256sum > SHA256SUMS)

# The same input gives the same zip: fixed times (the last commit's), sorted
# names, no extra attributes.
stamp="$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 946684800)"
find "$top" -exec touch -h -d "@$stamp" {} +
zip="$out/$name.zip"
rm -f "$zip"
(cd "$stage" && find "$name" | LC_ALL=C sort | TZ=UTC zip -q -X -D "$zip" -@)
echo "$zip"
