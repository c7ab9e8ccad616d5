#!/usr/bin/env bash
# Checks the Debian package: its control fields, its files, the desktop entry
# and the AppStream metadata, and the program in it. As root with apt, it also
# installs the package, runs it and removes it again; it leaves the machine as
# it found it, and skips that part where it could not. Lintian must report no
# error and no warning.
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
        apt-get purge -y -qq tarnel >/dev/null 2>&1 || true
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
    publicsuffix libpsl5 \
    libqt6webenginecore6-bin libqt6webenginewidgets6 libqt6widgets6 libqt6sql6 libqt6core6 libc6 \
    libstdc++6; do
    grep -qx "$needed" <<<"$depends" || fail "Depends lacks $needed"
done

# Files: the ones the desktop needs, and nothing outside the program's places.
app_id=example.tarnel.Tarnel
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort >"$work/files"
expected=(/usr/bin/tarnel /usr/share/applications/$app_id.desktop
    /usr/share/metainfo/$app_id.metainfo.xml /usr/share/doc/tarnel/copyright
    /usr/share/doc/tarnel/changelog.gz /usr/share/doc/tarnel/README.md.gz
    /usr/share/doc/tarnel/README.zh-CN.md.gz /usr/share/man/man1/tarnel.1.gz
    /usr/share/man/zh_CN/man1/tarnel.1.gz
    /usr/share/icons/hicolor/scalable/apps/tarnel.svg /usr/share/tarnel/query-pages.txt
    /usr/share/doc/tarnel/examples/tarnel-run.service /usr/share/doc/tarnel/examples/tarnel-run.timer
    /usr/share/doc/tarnel/examples/domains.txt)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x$size/apps/tarnel.png")
done
for file in "${expected[@]}"; do
    grep -qx "$file" "$work/files" || fail "the package lacks $file"
done
stray=$(grep -v -E '^/usr/(bin/tarnel|share/(applications|metainfo|icons/hicolor|doc/tarnel|tarnel|man)/|share/lintian/overrides/tarnel$)' \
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
    # English names, the Chinese ones for zh_CN, as the metadata has them.
    grep -qx 'Name=Tarnel Link Builder' "$desktop" || fail "the desktop entry's Name is not English"
    grep -qx 'Name\[zh_CN\]=Tarnel外链添加助手' "$desktop" || fail "the desktop entry lacks Name[zh_CN]"
    grep -q '^Comment\[zh_CN\]=' "$desktop" || fail "the desktop entry lacks Comment[zh_CN]"
    ! grep -P '^(Name|Comment|Keywords)=.*[^\x00-\x7F]' "$desktop" \
        || fail "the desktop entry's untranslated texts are not English"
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

# The changelog's first entry is this version.
changelog=$work/root/usr/share/doc/tarnel/changelog.gz
if [ -f "$changelog" ]; then
    zcat "$changelog" | head -n1 | grep -qF "tarnel ($(field Version)) " \
        || fail "the changelog's first entry is not version $(field Version)"
fi

# The READMEs that tarnel(1) points to: whole, as the source has them.
for readme in README.md README.zh-CN.md; do
    file=$work/root/usr/share/doc/tarnel/$readme.gz
    [ -f "$file" ] || continue
    zcat "$file" | cmp -s - "$readme" || fail "the package's $readme.gz is not $readme"
done

# The manual pages, in English and Chinese, name every option of --help.
for page in man1/tarnel.1.gz zh_CN/man1/tarnel.1.gz; do
    file=$work/root/usr/share/man/$page
    [ -f "$file" ] || continue
    text=$(zcat "$file")
    for option in $(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/tarnel" --help \
        | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
        grep -qF -- "${option//-/\\-}" <<<"$text" || fail "$page does not name $option"
    done
done

# Lintian, as a Debian maintainer runs it: no error and no warning. Its
# informational tags are shown, not failed on.
if command -v lintian >/dev/null; then
    lintian --info --display-info --color never "$deb" >"$work/lintian" 2>&1 || true
    cat "$work/lintian"
    grep -qE '^[EW]: ' "$work/lintian" && fail "lintian reports errors or warnings"
else
    fail "lintian is not installed"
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
    dpkg-query -L tarnel >"$work/installed"
    apt-get purge -y -qq tarnel >"$work/apt" 2>&1 || { cat "$work/apt" >&2; fail "apt-get purge failed"; }
    installed_here=""
    # Purged, dpkg knows nothing of it: not even its configuration files.
    ! dpkg-query -W tarnel >/dev/null 2>&1 || fail "dpkg still knows tarnel after purging it"
    while read -r path; do
        # Directories it shared with other packages stay, as they should.
        [ -d "$path" ] && [ -n "$(dpkg-query -S "$path" 2>/dev/null)" ] && continue
        [ ! -e "$path" ] || fail "$path is still there after purging"
    done <"$work/installed"
    note "installed with apt-get, ran tarnel --version, purged it again"
}
install_check

if [ "$failures" -ne 0 ]; then
    echo "package test: FAIL ($failures problems) for $deb"
    exit 1
fi
echo "package test: PASS for $deb"
