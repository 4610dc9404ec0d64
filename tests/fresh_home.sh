# Sourced by the tests that run the program: makes $scratch, a fresh home removed at exit, and
# in_fresh_home, which runs a command there as the self-test runs (no display, offscreen, C.UTF-8,
# UTC, every XDG folder inside the scratch folder).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{config,data,state,cache,runtime,tmp}
chmod 700 "$scratch/runtime"
in_fresh_home() {
  env -u DISPLAY -u WAYLAND_DISPLAY HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" \
    XDG_DATA_HOME="$scratch/data" XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" \
    XDG_RUNTIME_DIR="$scratch/runtime" TMPDIR="$scratch/tmp" LC_ALL=C.UTF-8 TZ=UTC \
    QT_QPA_PLATFORM=offscreen "$@"
}
