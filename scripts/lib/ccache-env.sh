# Sourced by the scripts that build. The keys that let a clone in another folder hit the cache the
# first one filled (base folder, no hashed folder) are set by CMakeLists.txt on every compile, so
# builds by hand get them too; here only the cache's size.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
