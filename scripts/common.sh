# Shared by scripts/run and scripts/test: installs the Debian packages listed in
# scripts/packages.txt (only those missing) and configures and builds the tree.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
# scripts/run builds into a folder of its own: a run started while scripts/test runs relinks no
# library or program that the tests are loading.
RUN_BUILD_DIR="${RUN_BUILD_DIR:-$ROOT/build-run}"

# One compiler cache for every build folder of every clone: paths below the clone are hashed as
# relative ones and the build folder's own path is not hashed, so build/, build-run/, the
# sanitizer tree and another clone of the same sources reuse each other's objects.
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
# The sloppiness that compiles with a precompiled header need is set for those compiles alone, by
# their launcher (cmake/ccache-pch): set here, it would have ccache serve every source's __DATE__
# and __TIME__ from the day it was cached.

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
    local wanted missing=()
    wanted=$(grep -v '^\s*#' "$ROOT/scripts/packages.txt" | sed '/^\s*$/d')
    for p in $wanted; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "installing: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
    install_node_modules
}

# The Node test peers: node and npm from Debian when the machine has none (a NodeSource node
# brings its own npm, which Debian's npm package conflicts with), then `npm ci` in testing/, every
# testing/*/ folder and the folder of the control page's socket.io client (which the build
# compiles into the client), wherever the package-lock.json is not installed yet.
install_node_modules() {
    local dir
    if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
        echo "installing: nodejs npm"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nodejs npm
    fi
    for dir in "$ROOT"/testing/ "$ROOT"/testing/*/ "$ROOT"/mirovan/resources/chatscript/; do
        # npm records what it installed in node_modules/.package-lock.json: a lock file newer
        # than that record means the packages changed since.
        if [ -f "$dir/package-lock.json" ] && { [ ! -f "$dir/node_modules/.package-lock.json" ] ||
            [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; }; then
            echo "npm ci in ${dir#"$ROOT"/}"
            (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
        fi
    done
}

# configure_and_build DIR [TARGET...]: configures DIR when it has no build files yet or another
# build type (later edits of the CMake files configure again from within the build), then builds
# the targets, or everything.
configure_and_build() {
    local dir="$1" type="${BUILD_TYPE:-RelWithDebInfo}"
    shift
    if [ ! -f "$dir/build.ninja" ] || ! grep -qx "CMAKE_BUILD_TYPE:STRING=$type" "$dir/CMakeCache.txt"; then
        cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
    fi
    if [ $# -gt 0 ]; then
        cmake --build "$dir" -j "$(nproc)" --target "$@"
    else
        cmake --build "$dir" -j "$(nproc)"
    fi
}

# run_ctest DIR TIMEOUT [CTEST ARGUMENTS...]: runs the tests of DIR, each once. A developer may
# have a failed test run again, up to QOR_TEST_RETRIES runs in all (scripts/retries.sh, which CI
# never loads): every test that passed only on a retry is listed at the end, since a flake is a
# fault to mend.
run_ctest() {
    local dir="$1" timeout="$2" log status=0 repeat=()
    shift 2
    if [ "${QOR_TEST_RETRIES:-1}" != 1 ]; then
        source "$ROOT/scripts/retries.sh"
        repeat=($(retry_arguments)) || return 2
    fi
    log="$dir/Testing/Temporary/ctest-runs.log"
    mkdir -p "$(dirname "$log")"
    (cd "$dir" && ctest --output-on-failure -j "$(nproc)" --timeout "$timeout" "${repeat[@]}" \
        --output-log "$log" "$@") || status=$?
    [ ${#repeat[@]} -eq 0 ] || note_flaky_tests "${dir#"$ROOT"/}" "$log"
    return "$status"
}

print_flaky_tests() {
    [ "${QOR_TEST_RETRIES:-1}" = 1 ] || report_flaky_tests
}

# The sanitizer tree: leaks are not checked (Qt and the font libraries keep allocations to the
# end of the process); any other report ends the test program.
# Not run there: the crash layer's tests (CrashGuard, DumpFilter), whose children crash on purpose
# through the very faults and signals the sanitizers' run time takes for itself.
SANITIZER_BUILD_DIR="${SANITIZER_BUILD_DIR:-$ROOT/build-sanitize}"
sanitizer_build() {
    cmake -S "$ROOT" -B "$SANITIZER_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_SANITIZE=ON >/dev/null
    cmake --build "$SANITIZER_BUILD_DIR" -j "$(nproc)"
}
sanitizer_test() {
    ASAN_OPTIONS=detect_leaks=0:strict_string_checks=1:detect_stack_use_after_return=0 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_ctest "$SANITIZER_BUILD_DIR" 600 -E '^(CrashGuard|DumpFilter)\.'
}
