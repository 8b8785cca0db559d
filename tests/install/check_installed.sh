#!/usr/bin/env bash
# Checks an installed tree (a DESTDIR root or an unpacked .deb) as a packager and a host
# would use it: the files in the GNU directories, the versioned SONAME, a C host built with
# pkg-config and one built with the CMake package, each connecting to a demo database that
# the installed program's demo-db wrote through its generator in libexec.
# Usage: check_installed.sh ROOT PREFIX SCRATCH
set -euo pipefail
root=$1 prefix=$2 scratch=$3
here=$(cd "$(dirname "$0")" && pwd)
top=$root$prefix

fail() { echo "check_installed: $*" >&2; exit 1; }

pc=$(find "$top" -name preembarque.pc -path '*/pkgconfig/*' | head -n1)
[ -n "$pc" ] || fail "no preembarque.pc under $top"
libdir=$(dirname "$(dirname "$pc")")
for f in "$top/bin/preembarque" "$top/libexec/preembarque-demodb" "$top/include/preembarque.h" \
         "$libdir/libpreembarque.so.1" "$libdir/libpreembarque.so" "$libdir/cmake/preembarque/preembarqueConfig.cmake" \
         "$libdir/cmake/preembarque/preembarqueConfigVersion.cmake" \
         "$libdir/cmake/preembarque/preembarqueTargets.cmake" "$top/share/doc/preembarque/README.md"; do
  [ -e "$f" ] || fail "missing ${f#"$root"}"
done
soname=$(readelf -d "$libdir/libpreembarque.so.1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libpreembarque.so.1 ] || fail "SONAME is '$soname'"
if readelf -d "$libdir/libpreembarque.so.1" "$top/bin/preembarque" "$top/libexec/preembarque-demodb" \
  | grep -q 'R\(UN\)\?PATH'; then
  fail "an installed file keeps a build-tree RPATH"
fi

export PKG_CONFIG_PATH=$(dirname "$pc")
# shellcheck disable=SC2046
cc -std=c11 -Wall -Wextra -Werror -o "$scratch/host_pc" "$here/host.c" $(pkg-config --cflags --libs preembarque)

cmake -S "$here/consumer" -B "$scratch/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$top" \
  -DHOST_SOURCE="$here/host.c" >/dev/null
cmake --build "$scratch/consumer" >/dev/null

export PREEMBARQUE_PASSWORD=install-test-pw
export PREEMBARQUE_ROLE_PASSWORD=INSTALLROLE0123456789ABCDEFG
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$scratch/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
export LD_LIBRARY_PATH=$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
"$top/bin/preembarque" demo-db "$scratch/plant.db" --scale 1 --user demo >/dev/null
for host in "$scratch/host_pc" "$scratch/consumer/host"; do
  out=$("$host" "sqlite:$scratch/plant.db" demo) || fail "$host failed: $out"
  [ "$out" = conectado ] || fail "$host said: $out"
done
echo "check_installed: ok"
