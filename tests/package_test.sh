#!/usr/bin/env bash
# Checks the Debian package: its control fields, its files, the desktop entry
# and the AppStream metadata, and the program in it. As root with apt, it also
# installs the package, runs it and removes it again; it leaves the machine as
# it found it, and skips that part where it could not.
# Usage: tests/package_test.sh [package.deb]   (default: build it with tools/package)
set -euo pipefail
cd "$(dirname "$0")/.."

failures=0
fail() { echo "package test: FAIL: $*" >&2; failures=$((failures + 1)); }
note() { echo "package test: $*"; }

deb=${1:-$(tools/package)}
deb=$(realpath "$deb")
work=$(mktemp -d)
installed_here=""
cleanup() {
    if [ -n "$installed_here" ]; then
        apt-get remove -y -qq tarnel >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

field() { dpkg-deb --field "$deb" "$1"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/package/CMakeCache.txt 2>/dev/null || true)

# Control fields.
[ "$(field Package)" = tarnel ] || fail "Package is '$(field Package)'"
[ -z "$version" ] || [ "$(field Version)" = "$version" ] || fail "Version $(field Version), project $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture $(field Architecture)"
[[ $(field Section) =~ ^(web|net)$ ]] || fail "Section is '$(field Section)'"
[[ $(field Maintainer) =~ ^.+\ \<.+@.+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
[[ $(field Description) == *外链添加助手* ]] || fail "the summary lacks the program's name"
depends=$(field Depends | tr -d ' ' | tr ',' '\n' | sed 's/(.*//')
for needed in fonts-arphic-uming fonts-wqy-microhei qt6-translations-l10n libqt6sql6-sqlite \
    libqt6webenginecore6-bin libqt6webenginewidgets6 libqt6widgets6 libqt6sql6 libqt6core6 libc6 \
    libstdc++6; do
    grep -qx "$needed" <<<"$depends" || fail "Depends lacks $needed"
done

# Files: the ones the desktop needs, and nothing outside the program's places.
app_id=example.tarnel.Tarnel
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort >"$work/files"
expected=(/usr/bin/tarnel /usr/share/applications/$app_id.desktop
    /usr/share/metainfo/$app_id.metainfo.xml /usr/share/doc/tarnel/copyright
    /usr/share/icons/hicolor/scalable/apps/tarnel.svg /usr/share/tarnel/query-pages.txt
    /usr/share/doc/tarnel/examples/tarnel-run.service /usr/share/doc/tarnel/examples/tarnel-run.timer
    /usr/share/doc/tarnel/examples/domains.txt)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x$size/apps/tarnel.png")
done
for file in "${expected[@]}"; do
    grep -qx "$file" "$work/files" || fail "the package lacks $file"
done
stray=$(grep -v -E '^/usr/(bin/tarnel|share/(applications|metainfo|icons/hicolor|doc/tarnel|tarnel)/)' \
    "$work/files" || true)
[ -z "$stray" ] || fail "files outside the program's places: $stray"

# The desktop entry and the metadata, as the desktop and software centres read them.
dpkg-deb -x "$deb" "$work/root"
desktop=$work/root/usr/share/applications/$app_id.desktop
metainfo=$work/root/usr/share/metainfo/$app_id.metainfo.xml
if [ -f "$desktop" ]; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
    grep -qx 'Exec=tarnel' "$desktop" || fail "the desktop entry does not start tarnel"
    grep -qx 'Exec=tarnel --history' "$desktop" || fail "the desktop entry has no history action"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ -f "$work/root/usr/share/icons/hicolor/48x48/apps/$icon.png" ] \
        || fail "the desktop entry's icon '$icon' is not in the package"
fi
if [ -f "$metainfo" ]; then
    appstreamcli validate --no-net "$metainfo" >"$work/validate" 2>&1 \
        || { cat "$work/validate" >&2; fail "appstreamcli rejects the metadata"; }
    grep -q "<id>$app_id</id>" "$metainfo" || fail "the metadata's id is not $app_id"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" \
        || fail "the metadata does not launch $app_id.desktop"
fi

# The built-in service's list: whole, and long enough for a run of 52 pages.
pages=$work/root/usr/share/tarnel/query-pages.txt
if [ -f "$pages" ]; then
    cmp -s "$pages" assets/query-pages.txt || fail "the package's query-pages.txt is not assets/query-pages.txt"
    lines=$(grep -cv -E '^[[:space:]]*(#|$)' "$pages" || true)
    [ "$lines" -ge 52 ] || fail "the package's query-pages.txt has $lines lines, fewer than a run's 52"
fi

# The program in the package answers without a display.
answer=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/tarnel" --version 2>&1) \
    || fail "tarnel --version from the package failed"
[[ $answer == "tarnel ${version:-}"* ]] || fail "tarnel --version says: $answer"

# Installing and removing it, where that leaves the machine as it was.
install_check() {
    if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
        note "install check skipped: needs root and apt-get"
        return
    fi
    if dpkg-query -W -f='${Status}' tarnel 2>/dev/null | grep -q "ok installed" \
        || [ -e /usr/bin/tarnel ]; then
        note "install check skipped: tarnel is installed on this machine already"
        return
    fi
    # Only the package itself may be new: anything it pulled in would stay.
    local new
    new=$(apt-get install -s "$deb" 2>/dev/null | sed -n 's/^Inst \([^ ]*\).*/\1/p' | grep -vx tarnel || true)
    if [ -n "$new" ]; then
        note "install check skipped: it would also install" $new
        return
    fi
    installed_here=yes
    if ! apt-get install -y -qq "$deb" >"$work/apt" 2>&1; then
        cat "$work/apt" >&2
        fail "apt-get install $deb failed"
        return
    fi
    [ -x /usr/bin/tarnel ] || fail "/usr/bin/tarnel is not there after installing"
    answer=$(env -u DISPLAY -u WAYLAND_DISPLAY tarnel --version 2>&1) || fail "tarnel --version failed"
    [[ $answer == "tarnel ${version:-}"* ]] || fail "installed tarnel --version says: $answer"
    apt-get remove -y -qq tarnel >"$work/apt" 2>&1 || { cat "$work/apt" >&2; fail "apt-get remove failed"; }
    installed_here=""
    ! dpkg-query -W -f='${Status}' tarnel 2>/dev/null | grep -q "installed" \
        || fail "dpkg still knows tarnel after removing it"
    for file in "${expected[@]}"; do
        [ ! -e "$file" ] || fail "$file is still there after removing"
    done
    note "installed with apt-get, ran tarnel --version, removed it again"
}
install_check

if [ "$failures" -ne 0 ]; then
    echo "package test: FAIL ($failures problems) for $deb"
    exit 1
fi
echo "package test: PASS for $deb"
