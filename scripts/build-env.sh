# Sourced by the build scripts: the compiler cache and the sanitizer build's
# configuration, shared by every script that builds the suite for testing.
#
# The cache lives in the user's home, outside any clone. Paths below the clone
# are hashed relative to it, so a fresh clone in another folder hits the cache
# of an earlier build of the same sources.
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/velmora/ccache}
export CCACHE_BASEDIR=$top
export CCACHE_NOHASHDIR=true
export CCACHE_COMPILERCHECK=content
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
mkdir -p "$CCACHE_DIR"

# Options of the one sanitizer build that serves the tests and the fuzz targets:
# clang, no optimisation (sanitizer builds compile far faster at -O0), line
# tables only for the sanitizers' stack traces.
velmora_sanitizer_build_options=(
  -G Ninja
  -DCMAKE_BUILD_TYPE=Debug
  "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -gline-tables-only"
  "-DCMAKE_C_FLAGS_DEBUG=-O0 -gline-tables-only"
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
  -DVELMORA_WERROR=ON -DVELMORA_SANITIZE=ON -DVELMORA_FUZZ=ON
  -DVELMORA_TESTS=ON -DVELMORA_BENCH=ON
)

# Options of the optimised build of the programs that the run command uses:
# the same compiler as the test build, so that both run the same code.
velmora_run_build_options=(
  -G Ninja
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
  -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
)
