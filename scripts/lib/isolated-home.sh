# Sourced by the scripts that start the program or tools: gives them a private HOME and XDG
# folders under a temporary folder that is removed on exit, unless TALVORIUM_KEEP_HOME is set.
TALVORIUM_ISOLATED_ROOT=$(mktemp -d "${TMPDIR:-/tmp}/talvorium-run-XXXXXX")
chmod 700 "$TALVORIUM_ISOLATED_ROOT"
export HOME="$TALVORIUM_ISOLATED_ROOT/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$TALVORIUM_ISOLATED_ROOT/runtime"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
if [[ -z "${TALVORIUM_KEEP_HOME:-}" ]]; then
  trap 'rm -rf "$TALVORIUM_ISOLATED_ROOT"' EXIT
fi
