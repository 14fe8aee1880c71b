# Sourced by the scripts that build: ccache keys its objects on paths relative to the checkout, so
# a clone in another folder (a CI run after a session's build) hits the cache the first one filled.
# Debug information then names the folder of whichever clone compiled first, which only moves
# where a debugger looks for sources.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
