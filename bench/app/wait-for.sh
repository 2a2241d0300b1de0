# Sourced by the benchmark scripts that drive the whole app.
# wait_for <seconds> <command...>: true once the command succeeds, false once the seconds are up.
wait_for() {
  local limit=$(( $1 * 20 )); shift
  for (( i = 0; i < limit; i++ )); do "$@" && return 0; sleep 0.05; done
  return 1
}
