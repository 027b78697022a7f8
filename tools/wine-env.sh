# Sourced by the scripts that run Windows programs: the project's own Wine prefix, code page
# 936 (GBK texts), and Wine's own messages silenced.
: "${VANTO_BUILD_DIR:=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/win}"
export WINEPREFIX="${VANTO_WINEPREFIX:-$VANTO_BUILD_DIR/wineprefix}"
export WINEARCH=win32
# The tests' throwaway CA (tools/test-ca.sh), trusted by this prefix only.
export VANTO_TEST_CA="$WINEPREFIX/vanto-test-ca"
export WINEDEBUG="${WINEDEBUG:--all}"
# Given to Wine processes only (see vanto_wine): GetACP() then returns 936 even though no
# Chinese locale is installed on Linux (bash itself would warn about the missing locale).
VANTO_WINE_LOCALE=${VANTO_WINE_LOCALE:-zh_CN.UTF-8}
vanto_wine() { env LC_ALL="$VANTO_WINE_LOCALE" wine "$@"; }
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
