#!/usr/bin/env bash
# The configure step's check of the settings of the build: each value is
# taken or refused as a distributor would set it.
set -uo pipefail
cmake=${1:-cmake}
check=$(dirname "$0")/../cmake/TarnelSettingsCheck.cmake
maker=http://www.tarnel.example/
sponsor='http://portal.tarnel.example/referral?code=tarnel'
failures=0

# expect <taken|refused> <maker's page> <batch-query host> <sponsor page>
expect() {
    local want=$1
    local got=taken
    "$cmake" -DMAKERS_PAGE="$2" -DBATCH_QUERY_HOST="$3" -DSPONSOR_PAGE="$4" -P "$check" \
        >/dev/null 2>&1 || got=refused
    if [[ $got != "$want" ]]; then
        echo "FAIL: maker '$2' host '$3' sponsor '$4': $got, expected $want"
        failures=$((failures + 1))
    fi
}

expect taken "$maker" "" "$sponsor"
expect taken "$maker" seo.example.com "$sponsor"
expect taken "$maker" seo-1.example.com:8080 "$sponsor"
expect taken "$maker" 192.0.2.7 "$sponsor"
expect taken http://maker.tarnel.test/ batch.tarnel.test "$sponsor"
for host in 'seo.example.com/x' 'seo.example.com?x' 'seo.example.com#x' 'evil.test@seo.example.com' \
    'seo example.com' 'seo"example.com' 'seo\example.com' '.seo.example.com' 'seo.example.com-' \
    'seo.example.com:' 'seo.example.com:port' 'http://seo.example.com' '中文.example'; do
    expect refused "$maker" "$host" "$sponsor"
done
for page in http://www.tarnel.example 'http://www.tarnel.example/x/' 'http://a?b/' 'http://a#b/' \
    'http://evil.test@a/' 'https://www.tarnel.example/' 'http:///'; do
    expect refused "$page" "" "$sponsor"
done
expect refused "$maker" "" 'ftp://portal.tarnel.example/'
expect refused "$maker" "" 'http://portal.tarnel.example/a b'

if ((failures > 0)); then
    exit 1
fi
echo "all settings checks as expected"
