#!/usr/bin/env bash
# Installs the Debian packages that kelifft builds, tests and benchmarks with,
# on x86-64 and, through the multilib compilers and qemu-i386, on i386; and
# GNU Octave with mkoctfile and gnuplot (whose plots need Octave's FreeSans
# font, only recommended by Debian) for the Octave bridge and its tests.
# Idempotent: installs only what is missing, and asks apt for nothing otherwise.
set -euo pipefail

packages=(
  g++ cmake make
  libgtest-dev libgmock-dev
  libbenchmark-dev
  libfftw3-dev libkissfft-dev pkg-config python3
  binutils
  g++-multilib googletest qemu-user
  octave liboctave-dev fonts-freefont-otf    # the Octave bridge, its pictures
  libcli11-dev libsndfile1-dev gnuplot-nox   # kelhost: command line, audio, pictures
  libcsv-dev                                 # kelhost: quoted CSV fields
  hyperfine                                  # bench/kelhost_io.sh
  valgrind clang-14 libclang-rt-14-dev        # memcheck and the fuzzers
  python3-dev python3-numpy pybind11-dev python3-pybind11   # the Python package
  python3-pytest python3-setuptools python3-pip python3-venv
  python3-soundfile python3-matplotlib espeak-ng             # its example and picture
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
