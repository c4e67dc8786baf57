#!/usr/bin/env bash
# Builds Quillon on Debian 12 and either starts it or runs every test.
#
#   ./build.sh run    install what the build needs, build, start Quillon
#   ./build.sh test   install what the build needs, build, run all tests
#                     on SQLite, then the database tests (label "db") once
#                     more against a private PostgreSQL server started for
#                     the run (tests/pg-cluster.sh), then the Lexavar tests
#                     once more under ASan and UBSan, then build the Debian
#                     package and check it
#   ./build.sh sanitize  the window's tests and long-command scenarios under
#                     ASan+UBSan (build-asan-window) and ThreadSanitizer
#                     (build-tsan-window)
#   ./build.sh package  build build/quillon_<version>_amd64.deb and check it
#   ./build.sh deps   only install the Debian packages
#
# Installing packages needs root (it runs apt-get); as another user it uses
# sudo when that is available. Set QUILLON_SKIP_DEPS=1 to skip that step.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
    build-essential cmake ninja-build pkg-config git ca-certificates
    qt6-base-dev libqt6opengl6-dev qt6-charts-dev qt6-svg-dev libqt6sql6-sqlite libqt6sql6-psql
    libsodium-dev libsqlite3-dev libpq-dev postgresql libuchardet-dev libgtest-dev libgmock-dev libbenchmark-dev
    libigraph-dev
    fonts-dejavu-core xauth xvfb python3 python3-networkx
    qt6-translations-l10n librsvg2-bin dpkg-dev lintian
)

deps() {
    [ "${QUILLON_SKIP_DEPS:-0}" = 1 ] && return 0
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir"
}

# The window's tests and its long-command scenarios (cancel, another text,
# analyse again; a search or the picture asked during a run; the window's own
# write waiting and cancelled) in a build tree of their own:
#   asan  build-asan-window, AddressSanitizer and UndefinedBehaviorSanitizer
#   tsan  build-tsan-window, ThreadSanitizer
SANITIZED_WINDOW_TESTS=(window_gui_tests analysis_window_tests shell_runner_tests shell_gui_tests
    corpus_window_tests)
sanitized_window() {
    case "$1" in
    asan)
        cmake -S . -B build-asan-window -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLON_SANITIZE=ON \
            -DQUILLON_BUILD_BENCH=OFF
        cmake --build build-asan-window --target "${SANITIZED_WINDOW_TESTS[@]}"
        QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
            ctest --test-dir build-asan-window --output-on-failure -j1 \
            -R "^(window_gui_tests|shell_runner_tests|analysis_window_tests|shell_gui_tests|corpus_window_tests)$"
        ;;
    tsan)
        cmake -S . -B build-tsan-window -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_TSAN=ON \
            -DQUILLON_BUILD_BENCH=OFF
        cmake --build build-tsan-window --target "${SANITIZED_WINDOW_TESTS[@]}"
        # die_after_fork=0: the batch comparison starts quillon-batch, whose
        # child process only execs.
        QT_QPA_PLATFORM=offscreen \
            TSAN_OPTIONS="halt_on_error=1 die_after_fork=0 suppressions=$PWD/tests/tsan.supp" \
            ctest --test-dir build-tsan-window --output-on-failure -j1 \
            -R "^(window_gui_tests|shell_runner_tests|analysis_window_tests|shell_gui_tests|corpus_window_tests)$"
        ;;
    esac
}

# The Debian package from the build tree, then its check (contents, control
# data, lintian): a broken package fails the run.
package() {
    rm -f build/quillon_*.deb
    (cd build && cpack -G DEB)
    packaging/check-package.sh build/quillon_*_amd64.deb
}

case "${1:-}" in
deps)
    deps
    ;;
run)
    deps
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    exec ./build/bin/quillon
    ;;
test)
    deps
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j2
    # The database tests once more on a server of their own, stopped at the
    # end whatever the tests did.
    pgdir=$(mktemp -d /tmp/quillon-pg.XXXXXX)
    trap 'tests/pg-cluster.sh stop "$pgdir"' EXIT
    QUILLON_TEST_DATABASE=$(tests/pg-cluster.sh start "$pgdir")
    # One server database: the tests run one after another.
    QT_QPA_PLATFORM=offscreen QUILLON_TEST_DATABASE=$QUILLON_TEST_DATABASE \
        ctest --test-dir build --output-on-failure -L db -j1
    tests/pg-cluster.sh stop "$pgdir"
    trap - EXIT
    # The morphology library once more under the sanitizers.
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DQUILLON_SANITIZE=ON \
        -DQUILLON_BUILD_APP=OFF -DQUILLON_BUILD_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j2
    # Lexavar's engines and sessions under threads, with ThreadSanitizer.
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_TSAN=ON \
        -DQUILLON_BUILD_APP=OFF -DQUILLON_BUILD_BENCH=OFF
    cmake --build build-tsan --target lexavar_thread_tests
    ./build-tsan/bin/lexavar_thread_tests
    package
    ;;
sanitize)
    deps
    sanitized_window asan
    sanitized_window tsan
    ;;
package)
    deps
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    package
    ;;
*)
    echo "usage: $0 run|test|sanitize|package|deps" >&2
    exit 2
    ;;
esac
