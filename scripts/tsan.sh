#!/usr/bin/env bash
# Builds the tests that run threads (and only what they link with) with
# ThreadSanitizer in build/tsan, then runs them. Any data race fails the run.
# Usage: scripts/tsan.sh [extra ctest arguments]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/setup-machine.sh

# The tests whose code runs more than one thread: the transport worker, the
# proxy simulator, sockets, message queues and windows of several threads,
# shared databases, the log written from threads of several modules, the
# program object's start-up loading beside its UI thread.
tests=(
  tcp_socket_test
  platform_io_test
  platform_fs_test
  platform_registry_test
  platform_connmgr_test
  platform_objectstore_test
  platform_objectstore_sharing_test
  platform_messagebox_test
  platform_message_pump_test
  platform_ui_test
  gdi_text_test
  core_services_log
  core_connection_link
  transport_session_test
  proxy_exchange_test
  proxy_serving_test
  cache_filter_test
  cache_index_test
  widget_loader_test
  widget_window_test
  widget_api_test
  engine_drawing_test
  adapters_util_windows
  deploy_sync_receiver_test
  browser_offline_page_test
  platform_screen_peers_test
  platform_process_test
  assistant_program
)
# Programs the tests start, built the same way.
programs=(log_writer)

# The compiler cache of the other build scripts.
source scripts/build-env.sh
build=${VELMORA_TSAN_BUILD:-build/tsan}
jobs=${VELMORA_JOBS:-$(nproc)}
# ThreadSanitizer wants some optimisation to run at a useful speed; line
# tables are enough for its reports.
tsan_flags="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" "-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only" \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache \
  -DVELMORA_WERROR=ON -DVELMORA_SANITIZE=OFF -DVELMORA_FUZZ=OFF -DVELMORA_TESTS=ON -DVELMORA_BENCH=OFF \
  -DCMAKE_C_FLAGS="$tsan_flags" -DCMAKE_CXX_FLAGS="$tsan_flags" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build "$build" -j "$jobs" --target "${tests[@]}" "${programs[@]}"

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
pattern="^($(IFS='|'; echo "${tests[*]}"))\$"
(cd "$build" && ctest -j "$jobs" --output-on-failure --timeout 600 -R "$pattern" "$@")
