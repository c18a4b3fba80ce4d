# shellcheck shell=bash
# Helpers shared by the bench scripts (sourced, not run).

say() { printf '%s\n' "$*" >&2; }
die() {
    say "bench: $*"
    exit 1
}

# The median of the numbers on standard input; of an even count, the mean of the middle two.
median() { tr ' ' '\n' | awk 'NF' | sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) exit 1
    if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# need_package COMMAND PACKAGE FIGURES: installs PACKAGE (without its recommendations) where
# COMMAND is missing, for the FIGURES named in the message.
need_package() {
    command -v "$1" >/dev/null && return 0
    say "installing the package $2 for the $3 figures"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get install -y --no-install-recommends "$2" >/dev/null
}
