#!/usr/bin/env bash
# The host program loads the module and carries none of its code: no function that a
# library of src/ defines is defined in the program as well.
# Usage: host_carries_no_module_code.sh PROGRAM LIBRARY_FOLDER
set -euo pipefail
program=$1 libraries=$2
# Strong definitions only: inline functions and template instances are weak, and may be
# in both. In the program they are local, as the libraries are built with hidden symbols.
library_functions=$(find "$libraries" -name 'libpe_*.a' -exec nm --defined-only {} + | awk '$2 == "T" {print $3}' | sort -u)
[ -n "$library_functions" ] || { echo "no library of src/ under $libraries" >&2; exit 1; }
shared=$(comm -12 <(nm "$program" | awk '$2 == "T" || $2 == "t" {print $3}' | sort -u) \
                  <(printf '%s\n' "$library_functions"))
if [ -n "$shared" ]; then
  echo "$(basename "$program") defines $(wc -l <<<"$shared") functions of the module's libraries, such as:" >&2
  c++filt <<<"$shared" | head -n 10 >&2
  exit 1
fi
