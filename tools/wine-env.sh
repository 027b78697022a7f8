# Sourced by the scripts that run Windows programs: the project's own Wine prefix, code page
# 936 (GBK texts), and Wine's own messages silenced.
: "${VANTO_BUILD_DIR:=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/win}"
export WINEPREFIX="${VANTO_WINEPREFIX:-$VANTO_BUILD_DIR/wineprefix}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
# GetACP() then returns 936 even though no Chinese locale is installed on Linux.
export LC_ALL=zh_CN.UTF-8
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
